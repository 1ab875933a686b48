#pragma once

// Throws Exception, with a message for the user, when Qt would find no
// display to open its windows on. Qt itself ends the process with abort() in
// that case, which must not happen to a program that can report the error.
void RequireDisplay();
