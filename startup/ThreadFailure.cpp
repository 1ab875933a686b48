/*
 * Turns the system_error of a thread that could not start into a one-line Exception, with
 * strerror's text for its code.
 */
#include "ThreadFailure.h"

#include <cstring>
#include <string>

#include "Exception.h"

void NoThreadCanStart(const std::system_error& Error) {
  throw Exception("cannot open a window: no thread can start (" +
                  std::string(std::strerror(Error.code().value())) +
                  "; RLIMIT_NPROC or the address space may be too small), and Qt reads its "
                  "connections on threads of their own");
}
