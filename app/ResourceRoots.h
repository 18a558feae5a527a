#pragma once

#include <string>
#include <vector>

// Where the game's resources are looked up, in order: the folder KOBAR_RESOURCES names, when it is
// set (a test's, a tool's); else next to the executable (an installed game), then the source tree
// it was built from. A phone has neither; the one root left is the file layer's own, the APK's
// assets. A KOBAR_RESOURCES that names no folder is said in the log and the usual roots are taken.
std::vector<std::string> resourceRoots();

// The same, with the variable's value given (nullptr: not set).
std::vector<std::string> resourceRoots(const char* fromEnvironment);
