/*
 * Scans the kernel's /proc text line by line for labelled figures in KiB; one whose line never
 * turns up stays -1.
 */
#include "procmem.h"

#include <stdio.h>

ProcMem proc_mem(pid_t pid) {
  ProcMem m = {-1, -1, -1, -1};
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)pid);
  FILE* f = fopen(path, "r");
  if (!f) return m;
  long clean = -1, dirty = -1, v;
  while (fgets(line, sizeof line, f)) {
    if (sscanf(line, "Private_Clean: %ld kB", &v) == 1) clean = v;
    if (sscanf(line, "Private_Dirty: %ld kB", &v) == 1) dirty = v;
    if (sscanf(line, "Rss: %ld kB", &v) == 1) m.rss_kib = v;
    if (sscanf(line, "FilePmdMapped: %ld kB", &v) == 1) m.file_pmd_kib = v;
  }
  fclose(f);
  /* Needs both parts: 120 clean and 900 dirty give 1020, while a missing one leaves -1, not a
     skewed sum. */
  if (clean >= 0 && dirty >= 0) m.private_kib = clean + dirty;
  m.private_dirty_kib = dirty;
  return m;
}

long proc_hwm_kib(pid_t pid) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  /* Stays -1 for an exited, unreaped process, whose status opens but has no VmHWM line. */
  long hwm = -1, v;
  while (fgets(line, sizeof line, f))
    if (sscanf(line, "VmHWM: %ld kB", &v) == 1) hwm = v;
  fclose(f);
  return hwm;
}
