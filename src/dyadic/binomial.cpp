// binomial.cpp: BINOMIAL, the binomial coefficient of the right value over the left one, element by element.
#include "dyadic/binomial.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

QUENTH_DYADIC_SCALAR(binomial, binomials)
