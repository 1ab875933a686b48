// What a running process holds, from /proc/PID/smaps_rollup.
#pragma once
#include <sys/types.h>

typedef struct {
  long private_kib;        // Private_Clean + Private_Dirty: pages no other process maps now
  long private_dirty_kib;  // what the process wrote to itself; another process
                           // mapping the same libraries does not change it
  long rss_kib;
  long file_pmd_kib;  // FilePmdMapped: file pages mapped as huge pages, 2 MiB each
} ProcMem;

// All fields -1 when the file cannot be read.
ProcMem proc_mem(pid_t pid);
// VmHWM from /proc/PID/status, the peak RSS so far; -1 when unreadable.
long proc_hwm_kib(pid_t pid);
