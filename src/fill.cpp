// fill.cpp: placeholder until the compiler is written.
#include "fill.h"

int32_t fill(pointer*, symtabs*, pointer*, FILE*, unsigned char**, int) { return 0; }
