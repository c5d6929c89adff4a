#include "CommandLine.h"

#include <cstdio>

#include "VonaroVersion.h"

namespace {

constexpr size_t kUsageWidth = 96;
constexpr size_t kHelpColumn = 26;
constexpr const char* kHelpFlag = "--help";
constexpr const char* kVersionFlag = "--version";

}  // namespace

CommandLine::CommandLine(std::string program, std::string summary)
    : program_(std::move(program)), summary_(std::move(summary)) {
    flags_.push_back({kHelpFlag, "", "print this help and exit", nullptr});
    flags_.push_back({kVersionFlag, "", "print the program's name and version and exit", nullptr});
}

void CommandLine::add(Flag flag) { flags_.push_back(std::move(flag)); }

void CommandLine::addNote(std::string note) { notes_.push_back(std::move(note)); }

const CommandLine::Flag* CommandLine::find(const std::string& name) const {
    for (const Flag& flag : flags_)
        if (flag.name == name) return &flag;
    return nullptr;
}

std::string CommandLine::synopsis(const Flag& flag) {
    return flag.value.empty() ? flag.name : flag.name + " " + flag.value;
}

CommandLine::Outcome CommandLine::parse(int argc, const char* const* argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    for (const std::string& arg : args) {
        if (arg == kHelpFlag || arg == "-h") {
            std::fputs(help().c_str(), stdout);
            return Outcome::Help;
        }
        if (arg == kVersionFlag) {
            std::printf("%s %s\n", program_.c_str(), vonaro::kVersion);
            return Outcome::Help;
        }
    }
    for (size_t i = 0; i < args.size(); ++i) {
        std::string error;
        if (!apply(args, i, error)) {
            refuse(error);
            return Outcome::Refused;
        }
    }
    return Outcome::Run;
}

bool CommandLine::apply(const std::vector<std::string>& args, size_t& index, std::string& error) const {
    const std::string& arg = args[index];
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const Flag* flag = arg.rfind("--", 0) == 0 ? find(name) : nullptr;
    if (!flag) {
        error = "unknown argument \"" + arg + "\"";
        return false;
    }
    std::string value;
    if (flag->value.empty()) {
        if (equals != std::string::npos) {
            error = flag->name + " takes no value";
            return false;
        }
    } else if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
    } else if (index + 1 < args.size() && !find(args[index + 1])) {
        value = args[++index];
    } else {
        error = flag->name + " needs a value: " + synopsis(*flag);
        return false;
    }
    if (!flag->value.empty() && value.empty()) {
        error = flag->name + " needs a value: " + synopsis(*flag);
        return false;
    }
    return flag->handler(value, error);
}

int CommandLine::refuse(const std::string& message) const {
    std::fprintf(stderr, "%s: %s\n%s(%s --help tells more)\n", program_.c_str(), message.c_str(), usage().c_str(),
                 program_.c_str());
    return kUsageExit;
}

std::string CommandLine::usage() const {
    const std::string start = "usage: " + program_;
    const std::string indent(start.size(), ' ');
    std::string text = start, line = start;
    for (const Flag& flag : flags_) {
        const std::string item = " [" + synopsis(flag) + "]" + (flag.repeatable ? "..." : "");
        if (line.size() + item.size() > kUsageWidth) {
            text += "\n" + indent;
            line = indent;
        }
        text += item;
        line += item;
    }
    return text + "\n";
}

std::string CommandLine::help() const {
    std::string text = usage() + "\n" + summary_ + "\n\n";
    for (const Flag& flag : flags_) {
        std::string left = "  " + synopsis(flag);
        left += left.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - left.size(), ' ') : "\n" + std::string(kHelpColumn, ' ');
        text += left + flag.help + (flag.repeatable ? " (repeatable)" : "") + "\n";
    }
    for (const std::string& note : notes_) text += "\n" + note + "\n";
    return text;
}
