// notless.cpp: NOTLESS, whether the left value lies no more than #CT below the right one, element by element.
#include "logic/ordering.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

QUENTH_DYADIC_SCALAR(notless, ordering<relation::notless>)
