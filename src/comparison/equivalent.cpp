// equivalent.cpp: EQUIVALENT, tolerant equality element by element.
#include "equivalence.h"

#include "DYADICFOLDS.h"
#include "operators.h"

QUENTH_DYADIC_SCALAR(equivalent, equivalence)
