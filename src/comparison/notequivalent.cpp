// notequivalent.cpp: NOTEQUIVALENT, tolerant inequality element by element.
#include "equivalence.h"

#include "DYADICFOLDS.h"
#include "operators.h"

QUENTH_DYADIC_SCALAR(notequivalent, nonequivalence)
