// binomial.cpp: BINOMIAL, the binomial coefficient of the right value over the left one, element by element.
#include "binomial.h"

#include "DYADICFOLDS.h"
#include "operators.h"

QUENTH_DYADIC_SCALAR(binomial, binomials)
