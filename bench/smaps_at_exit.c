/* Preloaded into a program, copies its /proc/self/smaps to the file SMAPS_OUT names as it ends,
   whichever way it ends (exit, _exit or _Exit): bench/memory_map.py adds up the resident memory
   of each file mapped. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void Copy(void) {
  const char* out = getenv("SMAPS_OUT");
  if (!out) return;
  FILE* from = fopen("/proc/self/smaps", "r");
  FILE* to = fopen(out, "w");
  if (from && to) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, from)) > 0) fwrite(buffer, 1, n, to);
  }
  if (from) fclose(from);
  if (to) fclose(to);
}

__attribute__((destructor)) static void AtExit(void) {
  Copy();
}

/* The next definition of an exit call; dlsym's object pointer is copied into a function's. */
static void (*Next(const char* name))(int) {
  void* found = dlsym(RTLD_NEXT, name);
  void (*next)(int) = 0;
  memcpy(&next, &found, sizeof next);
  return next;
}

#define FORWARD(name)        \
  void name(int status) {    \
    Copy();                  \
    Next(#name)(status);     \
    __builtin_unreachable(); \
  }
FORWARD(_exit)
FORWARD(_Exit)
