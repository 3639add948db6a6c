#pragma once
// The text of a caught failure and the call stack where it was caught, for analytics reports.
#include <exception>
#include <string>

namespace sc {
std::string CallStackText(const std::exception& e);
}  // namespace sc
