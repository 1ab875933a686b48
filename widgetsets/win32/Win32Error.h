#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// "What failed (error N): the system's text for N", the text left out where
// the system has none. Where the system gave no code (N is 0, as Wine's
// CreateWindowExW leaves it without a display), "What failed; the system
// gave no reason": code 0 reads "Success", which names no cause.
std::string ErrorText(std::string_view What, DWORD Code);

// ErrorText for the calling thread's GetLastError(), which it reads first.
std::string LastErrorText(std::string_view What);
