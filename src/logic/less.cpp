// less.cpp: LESS, whether the left value lies below the right one by more than #CT, element by element.
#include "logic/ordering.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

QUENTH_DYADIC_SCALAR(less, ordering<relation::less>)
