// notidentical.cpp: NOTIDENTICAL, exact non-identity element by element.
#include "identity.h"

#include "DYADICFOLDS.h"
#include "operators.h"

QUENTH_DYADIC_SCALAR(notidentical, nonidentity)
