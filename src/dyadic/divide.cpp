// divide.cpp: DIVIDE, the left value divided by the right one element by element.
#include "divide.h"

#include "DYADICFOLDS.h"
#include "operators.h"

QUENTH_DYADIC_SCALAR(divide, division)
