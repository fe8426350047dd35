// add.cpp: ADD, the sum of two values element by element.
#include "dyadic/add.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

QUENTH_DYADIC_SCALAR_ALONE(add, addition)
