// notgreater.cpp: NOTGREATER, whether the left value lies no more than #CT above the right one, element by element.
#include "logic/ordering.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

QUENTH_DYADIC_SCALAR(notgreater, ordering<relation::notgreater>)
