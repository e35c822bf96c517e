// Preloaded into the application by window_start.bench.cpp: glibc's fast bins stay as glibc sets
// them, whatever the program asks of M_MXFAST, so that the application's memory can be read with
// small blocks kept apart as they are freed beside its own setting that merges them at once. Every
// other setting goes through.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <malloc.h>

int mallopt(int param, int value) {
  static int (*real)(int, int) = 0;
  if (!real) real = (int (*)(int, int))dlsym(RTLD_NEXT, "mallopt");
  if (param == M_MXFAST) return 1;
  return real ? real(param, value) : 0;
}
