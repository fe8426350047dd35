// less.cpp: LESS, whether the left value lies below the right one by more than #CT, element by element.
#include "ordering.h"

#include "DYADICFOLDS.h"
#include "operators.h"

QUENTH_DYADIC_SCALAR(less, ordering<relation::less>)
