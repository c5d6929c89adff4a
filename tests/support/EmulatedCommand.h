// Child programs of the tests under a cross build's emulator. A cross-built suite runs under
// qemu-user (CMAKE_CROSSCOMPILING_EMULATOR); a program of the build's own processor that a test
// starts with exec would be refused by the kernel (or run as a shell script by /bin/sh), so it
// starts through the same emulator command. The machine's own programs (/bin/sh, cmake,
// PostgreSQL's tools) are started as they are. In a native build nothing is added.
// Thread-safe. commandFor reads the program's first bytes, so build commands before a fork.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The emulator command and its options that run the build's programs; empty in a native build.
const std::vector<std::string>& testEmulator();

// True when the suite runs under an emulator (a cross build).
bool underEmulator();

// The command line that runs `program` with `args`: `program` first, or behind the emulator's
// words when `program` is an ELF file of the build's processor and the suite is emulated.
std::vector<std::string> commandFor(const std::string& program, const std::vector<std::string>& args = {});

// `commandFor` as one /bin/sh command, each word in single quotes.
std::string shellCommandFor(const std::string& program);

}  // namespace testsupport
