#pragma once

// Throws Exception, with errno's own words, when the process cannot open
// the file descriptors that Qt's start needs: below that Qt hangs before its
// first frame, or GLib ends the process with SIGTRAP when its event loop
// cannot make its wake-up pipe.
void CheckDescriptorHeadroom();
