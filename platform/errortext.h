// What a player is told of an exception that ends a step of the program.
#pragma once

#include <exception>
#include <string>

namespace zalmo::platform {

// The program's own errors (platform::Error) carry a Russian text and stand as they are. One
// from outside the program's code (the standard library's, another library's) is named by its
// type in a Russian sentence, with its own words after it in parentheses.
std::string ErrorText(const std::exception_ptr& error);

}  // namespace zalmo::platform
