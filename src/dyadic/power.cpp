// power.cpp: POWER, the left value raised to the right one, element by element.
#include "power.h"

#include "DYADICFOLDS.h"
#include "operators.h"

QUENTH_DYADIC_SCALAR(power, exponentiation)
