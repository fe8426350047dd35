// residue.cpp: RESIDUE, the left value modulo the right one, element by element.
#include "dyadic/residue.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

QUENTH_DYADIC_SCALAR(residue, residuation)
