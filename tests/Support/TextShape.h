#pragma once
// Test support: matches text whose parts vary (times, dates) against a shape. In the shape '#' stands for one
// digit, '?' for a digit or a space and '~' for one or more letters; every other character stands for itself.
// (std::regex trips the compiler's uninitialised-use warning under the sanitizer build.)

#include <string>

bool MatchesShape(const std::string& xText, const std::string& xShape);
