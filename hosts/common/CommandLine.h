#pragma once
// A host's command line as one table of flags: each flag's name, the name of its value (none
// for a switch), one line of help and the handler that takes the value. From the table come
// the parsing (`--flag VALUE` or `--flag=VALUE`), the usage line and the --help text, so a
// new flag is one add() call and its handler, and every message names the same flags.

#include <functional>
#include <string>
#include <vector>

class CommandLine {
public:
    // Takes the flag's value (empty for a switch); false with `error` set refuses it.
    using Handler = std::function<bool(const std::string& value, std::string& error)>;

    struct Flag {
        std::string name;   // "--seconds"
        std::string value;  // "S"; empty for a switch
        std::string help;   // one line
        Handler handler;
        bool repeatable = false;
    };

    enum class Outcome { Run, Help, Refused };

    // `program` names the host in messages; `summary` opens the --help text.
    CommandLine(std::string program, std::string summary);

    void add(Flag flag);
    // A paragraph at the end of the --help text (what a value means, keys, environment).
    void addNote(std::string note);

    // Runs the handlers of argv[1..] in order. --help prints the help text to stdout, and
    // --version the program's name and the project's version (both Help: printed, nothing to run);
    // an unknown flag, a missing value or a refused one prints the message and the usage
    // line to stderr (Refused) and stops there.
    Outcome parse(int argc, const char* const* argv);
    // Prints `message` and the usage line to stderr; returns the usage exit code (2).
    int refuse(const std::string& message) const;

    [[nodiscard]] std::string usage() const;
    [[nodiscard]] std::string help() const;
    [[nodiscard]] const std::string& program() const { return program_; }

    static constexpr int kUsageExit = 2;

private:
    [[nodiscard]] const Flag* find(const std::string& name) const;
    [[nodiscard]] static std::string synopsis(const Flag& flag);
    bool apply(const std::vector<std::string>& args, size_t& index, std::string& error) const;

    std::string program_;
    std::string summary_;
    std::vector<Flag> flags_;
    std::vector<std::string> notes_;
};
