// notidentical.cpp: NOTIDENTICAL, exact non-identity element by element.
#include "logic/identity.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

QUENTH_DYADIC_SCALAR(notidentical, nonidentity)
