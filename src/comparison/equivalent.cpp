// equivalent.cpp: EQUIVALENT, tolerant equality element by element.
#include "comparison/equivalence.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

QUENTH_DYADIC_SCALAR(equivalent, equivalence)
