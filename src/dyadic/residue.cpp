// residue.cpp: RESIDUE, the left value modulo the right one, element by element.
#include "residue.h"

#include "DYADICFOLDS.h"
#include "operators.h"

QUENTH_DYADIC_SCALAR(residue, residuation)
