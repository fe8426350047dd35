// greater.cpp: GREATER, whether the left value lies above the right one by more than #CT, element by element.
#include "logic/ordering.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

QUENTH_DYADIC_SCALAR(greater, ordering<relation::greater>)
