// VEC_MONADICS.h: the vector-coprocessor hooks of the monadic scalar functions.
//
// Each hook takes its function's arguments and the number of a coprocessor;
// its row of the table of operations names it and declares it. They are idle:
// no instruction calls them and each returns at once without touching its
// arguments.
#ifndef QUENTH_VEC_MONADICS_H
#define QUENTH_VEC_MONADICS_H

#include "operations.h"

#endif
