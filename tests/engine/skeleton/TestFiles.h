/*
 * Reads test data in binary mode, so bytes arrive unchanged; a file that cannot be opened gives an
 * empty string.
 */
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// Fixture files of tests/data/skeletons, read whole.
inline std::string readTestFile(const std::string& name) {
    std::ifstream in(std::string(KOBAR_SOURCE_DIR) + "/tests/data/skeletons/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
