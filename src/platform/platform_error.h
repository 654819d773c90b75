#pragma once

#include <stdexcept>
#include <string>

namespace dorvane::platform {

// An error that ends a command and is shown to the user as it is: in the window's error
// box, or by the command line with exit status 1. It carries the user's text ("Invalid
// data type for 'Store Root'", "Cannot open file %s") and is caught only where a command
// ends. Damage in a file is no error: it is a warning beside the records.
class UserError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A failure of the machine under us: a file that cannot be opened or created. Its text
// names the file, as the user is shown it.
class PlatformError : public UserError {
  public:
    using UserError::UserError;
};

// "Cannot open file %s" and friends, with the path put in.
std::string FormatErrorText(const std::string& pattern, const std::string& argument);

}  // namespace dorvane::platform
