// divide.cpp: DIVIDE, the left value divided by the right one element by element.
#include "dyadic/divide.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

QUENTH_DYADIC_SCALAR(divide, division)
