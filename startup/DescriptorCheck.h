#pragma once

// Throws Exception, with errno's own words, when the process cannot open
// the file descriptors that Qt's start needs: below that Qt hangs before its
// first frame, or GLib ends the process with SIGTRAP when its event loop
// cannot make its wake-up pipe.
void CheckDescriptorHeadroom();

// Whether the descriptor limit is so low that start-up's own (the bus
// check's socket, the font configuration's files) are to be closed before
// Qt starts, rather than held while it opens its own.
bool DescriptorsAreScarce();
