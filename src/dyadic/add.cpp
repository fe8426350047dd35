// add.cpp: ADD, the sum of two values element by element.
#include "add.h"

#include "DYADICFOLDS.h"
#include "operators.h"

QUENTH_DYADIC_SCALAR(add, addition)
