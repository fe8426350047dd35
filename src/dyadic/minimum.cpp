// minimum.cpp: MINIMUM, the smaller of two values, element by element on the dyadic engine.
#include "dyadic/minimum.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

QUENTH_DYADIC_SCALAR(minimum, minimization)
