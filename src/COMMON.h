// COMMON.h: the globals shared by the machine, the main loop and the operations.
#ifndef QUENTH_COMMON_H
#define QUENTH_COMMON_H

#include "structures.h"

extern pointer* stacktop;       // the highest cell a push may start from
extern double operations;       // element operations of the current top-level program
extern unsigned long operators; // cells executed in the current top-level program
extern pointer summation;       // scratch scalar template: rank 0, ISSCALAR, 1 element
extern data* scalaricus;        // permanent one-cell block reused by the dyadic engine
extern int aplerr;              // error channel of the number kernel (0, 36, 40, 130)

#endif
