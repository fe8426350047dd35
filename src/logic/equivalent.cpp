// equivalent.cpp: EQUIVALENT, tolerant equality element by element.
#include "logic/equivalence.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

QUENTH_DYADIC_SCALAR(equivalent, equivalence)
