// subtract.cpp: SUBTRACT, the left value minus the right one element by element.
#include "subtract.h"

#include "DYADICFOLDS.h"
#include "operators.h"

QUENTH_DYADIC_SCALAR(subtract, subtraction)
