// greater.cpp: GREATER, whether the left value lies above the right one by more than #CT, element by element.
#include "ordering.h"

#include "DYADICFOLDS.h"
#include "operators.h"

QUENTH_DYADIC_SCALAR(greater, ordering<relation::greater>)
