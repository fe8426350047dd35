// strongor.cpp: STRONGOR, the bounded sum min(1, a + b) of two truth degrees
// element by element.
#include "logic/truthdegrees.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

struct strongdisjunction : strongdegrees<strongdisjunction> {
    static double combine(double a, double b) { return boundedsum(a, b); }
};

QUENTH_DYADIC_SCALAR(strongor, strongdisjunction)
