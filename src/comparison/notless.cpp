// notless.cpp: NOTLESS, whether the left value lies no more than #CT below the right one, element by element.
#include "ordering.h"

#include "DYADICFOLDS.h"
#include "operators.h"

QUENTH_DYADIC_SCALAR(notless, ordering<relation::notless>)
