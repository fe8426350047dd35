// subtract.cpp: SUBTRACT, the left value minus the right one element by element.
#include "dyadic/subtract.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

QUENTH_DYADIC_SCALAR(subtract, subtraction)
