// power.cpp: POWER, the left value raised to the right one, element by element.
#include "dyadic/power.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

QUENTH_DYADIC_SCALAR(power, exponentiation)
