// math.cpp: placeholder until the number kernel is written.
#include "COMMON.h"

int aplerr;
