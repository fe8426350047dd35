// logarithm.cpp: LOGARITHM, the right value's logarithm to the left value as base, element by element.
#include "logarithm.h"

#include "DYADICFOLDS.h"
#include "operators.h"

QUENTH_DYADIC_SCALAR(logarithm, logarithms)
