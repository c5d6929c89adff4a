#pragma once
// Modules the build makes beside its programs (libvonaro_*.so) and loads only when they are
// used, so that a process that never needs their libraries never loads them: looked for
// beside the executable, then in PREFIX/lib/vonaro for an installed program, then in the
// build's module folder. A module calls back into the executable that loads it, which
// therefore exports its symbols. Modules stay loaded for the life of the process. Any thread.

#include <string>

namespace engine {

// The entry point `symbol` of the first module file `fileName` that loads; null when none
// does, with why in `reasons` (" not found" when no file is there).
void* loadModuleEntry(const char* fileName, const char* symbol, std::string& reasons);

}  // namespace engine
