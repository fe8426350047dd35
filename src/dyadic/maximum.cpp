// maximum.cpp: MAXIMUM, the larger of two values, element by element on the dyadic engine.
#include "dyadic/maximum.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

QUENTH_DYADIC_SCALAR(maximum, maximization)
