#include "support/EmulatedCommand.h"

#include <elf.h>

#include <fstream>

#include "support/TestEmulator.h"

namespace testsupport {
namespace {

#if defined(__aarch64__)
constexpr Elf64_Half kOwnMachine = EM_AARCH64;
#elif defined(__x86_64__)
constexpr Elf64_Half kOwnMachine = EM_X86_64;
#else
constexpr Elf64_Half kOwnMachine = EM_NONE;
#endif

// The ELF header's machine field of `path`; EM_NONE for anything else (a script, a folder).
Elf64_Half machineOf(const std::string& path) {
    Elf64_Ehdr header{};
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) return EM_NONE;
    if (header.e_ident[EI_MAG0] != ELFMAG0 || header.e_ident[EI_MAG1] != ELFMAG1 || header.e_ident[EI_MAG2] != ELFMAG2 ||
        header.e_ident[EI_MAG3] != ELFMAG3 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return EM_NONE;
    return header.e_machine;
}

std::string singleQuoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

const std::vector<std::string>& testEmulator() {
    static const std::vector<std::string> words(std::begin(kTestEmulatorWords), std::end(kTestEmulatorWords) - 1);
    return words;
}

bool underEmulator() { return !testEmulator().empty(); }

std::vector<std::string> commandFor(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> command;
    if (underEmulator() && kOwnMachine != EM_NONE && machineOf(program) == kOwnMachine)
        command = testEmulator();
    command.push_back(program);
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

std::string shellCommandFor(const std::string& program) {
    std::string line;
    for (const std::string& word : commandFor(program)) line += (line.empty() ? "" : " ") + singleQuoted(word);
    return line;
}

}  // namespace testsupport
