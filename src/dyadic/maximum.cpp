// maximum.cpp: MAXIMUM, the larger of two values, element by element on the dyadic engine.
#include "maximum.h"

#include "DYADICFOLDS.h"
#include "operators.h"

QUENTH_DYADIC_SCALAR(maximum, maximization)
