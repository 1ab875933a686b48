#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The root of the errors the program and its component layer raise; what()
// is the text shown to the user.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A resource the program needs is not in the executable.
class EResNotFound : public Exception {
 public:
  using Exception::Exception;
};

// A stored form definition is malformed or does not fit its form. what()
// names the place as compilers do: "qzv417u1.form:93:3: Reason".
class EReadError : public Exception {
 public:
  // Source names the definition: the name of the file it was built from.
  EReadError(const std::string& Source, const std::string& Message, int64_t Line, int64_t Column);
  std::string Source;
  std::string Reason;
  int64_t Line;
  int64_t Column;
};

// An operation was asked of an object in a state that does not allow it.
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};
