// notgreater.cpp: NOTGREATER, whether the left value lies no more than #CT above the right one, element by element.
#include "ordering.h"

#include "DYADICFOLDS.h"
#include "operators.h"

QUENTH_DYADIC_SCALAR(notgreater, ordering<relation::notgreater>)
