#pragma once
// A fuzz input as a command line: the program name, then the input cut at NUL bytes into
// arguments (so "--a\0b" is two). The strings own the text; argv() points into them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FuzzArguments {
public:
    FuzzArguments(const char* program, const uint8_t* data, size_t size) : args_{program} {
        std::string current;
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == 0) {
                args_.push_back(current);
                current.clear();
            } else {
                current += static_cast<char>(data[i]);
            }
        }
        args_.push_back(current);
        for (const auto& arg : args_) pointers_.push_back(arg.c_str());
    }

    [[nodiscard]] const std::vector<std::string>& strings() const { return args_; }
    [[nodiscard]] int argc() const { return static_cast<int>(pointers_.size()); }
    [[nodiscard]] const char* const* argv() const { return pointers_.data(); }

private:
    std::vector<std::string> args_;
    std::vector<const char*> pointers_;
};
