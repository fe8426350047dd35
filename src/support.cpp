// support.cpp: placeholder until the printer is written.
#include "support.h"

void disass(FILE*, const char*, pointer, int, int) {}
void dump(FILE*, const char*, pointer) {}
void dumpstack(FILE*, pointer*, pointer*) {}
