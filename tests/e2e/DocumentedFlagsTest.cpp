// Every program's flags are the ones its documentation's table lists: a flag added to or taken
// from a program's --help without the table following fails here, so the docs cannot drift.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "HeadlessProcess.h"
#include "ServerProcess.h"
#include "SongFiles.h"

namespace e2e {
namespace {

// The flags ("--name") that `text` names as `pattern` finds them.
std::set<std::string> flagsIn(const std::string& text, const std::regex& pattern) {
    std::set<std::string> flags;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        flags.insert((*it)[1].str());
    return flags;
}

// The flags a program's --help names, in its usage lines, its flag list or its texts.
std::set<std::string> helpFlags(const std::string& binary) {
    const HostRun help = runProgram(binary, {"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.transcript();
    return flagsIn(help.out + help.err, std::regex(R"((?:^|[\s\[(])(--[a-z][a-z-]*))"));
}

// The flags of the table rows of `section` of a document (from its heading to the next).
std::set<std::string> tableFlags(const std::string& document, const std::string& section) {
    std::string text = document;
    if (!section.empty()) {
        const size_t start = text.find("\n## " + section);
        EXPECT_NE(start, std::string::npos) << section;
        if (start == std::string::npos) return {};
        const size_t end = text.find("\n## ", start + 1);
        text = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    std::set<std::string> flags;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| `--", 0) != 0) continue;
        const std::string firstCell = line.substr(0, line.find(" |", 2));
        const std::set<std::string> named = flagsIn(firstCell, std::regex("`(--[a-z][a-z-]*)"));
        flags.insert(named.begin(), named.end());
    }
    return flags;
}

TEST(DocumentedFlagsTest, EachProgramsFlagsAreTheOnesItsTableLists) {
    const std::string hosts = readFile(VONARO_SOURCE_DIR "/docs/hosts.md");
    const struct {
        std::string binary, document, section;
    } programs[] = {
        {VONARO_BINARY_DIR "/hosts/desktop/vonaro", hosts, "vonaro (the window)"},
        {VONARO_BINARY_DIR "/hosts/headless/vonaro-headless", hosts, "vonaro-headless"},
        {ServerProcess::binary(), readFile(VONARO_SOURCE_DIR "/docs/server.md"), ""},
    };
    for (const auto& program : programs) {
        if (program.binary.empty()) continue;  // a build without the server
        SCOPED_TRACE(program.binary);
        const std::set<std::string> documented = tableFlags(program.document, program.section);
        const std::set<std::string> given = helpFlags(program.binary);
        ASSERT_FALSE(given.empty());
        for (const std::string& flag : given) EXPECT_EQ(documented.count(flag), 1u) << flag << " is not in the docs' table";
        for (const std::string& flag : documented) EXPECT_EQ(given.count(flag), 1u) << flag << " is no flag of the program";
    }
}

}  // namespace
}  // namespace e2e
