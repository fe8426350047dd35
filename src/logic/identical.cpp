// identical.cpp: IDENTICAL, exact identity element by element.
#include "logic/identity.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

QUENTH_DYADIC_SCALAR(identical, identity)
