#pragma once
// A file path in the test temporary folder that is unique to this process: ctest runs tests
// as parallel processes, which must never write and read one shared file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

inline std::string uniqueTempPath(const std::string& name) {
    return ::testing::TempDir() + "vonaro-" + std::to_string(::getpid()) + "-" + name;
}
