// What a running process holds, from /proc/PID/smaps_rollup.
#pragma once
#include <sys/types.h>

typedef struct {
  long private_kib;        // Private_Clean + Private_Dirty: pages no other process maps now
  long private_dirty_kib;  // what the process wrote to itself; another process
                           // mapping the same libraries does not change it
  long rss_kib;
} ProcMem;

// All fields -1 when the file cannot be read.
ProcMem proc_mem(pid_t pid);
