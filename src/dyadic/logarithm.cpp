// logarithm.cpp: LOGARITHM, the right value's logarithm to the left value as base, element by element.
#include "dyadic/logarithm.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

QUENTH_DYADIC_SCALAR(logarithm, logarithms)
