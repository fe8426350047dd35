// minimum.cpp: MINIMUM, the smaller of two values, element by element on the dyadic engine.
#include "minimum.h"

#include "DYADICFOLDS.h"
#include "operators.h"

QUENTH_DYADIC_SCALAR(minimum, minimization)
