// The data-file fixtures of tests/scripts/data, for the readers' tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace tessarin::test {

inline std::string FixturePath(const std::string& name) {
    return std::string(TESSARIN_DATA_FIXTURES) + "/" + name;
}

// The whole fixture file, or "" when it cannot be read.
inline std::string Fixture(const std::string& name) {
    std::ifstream in(FixturePath(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace tessarin::test
