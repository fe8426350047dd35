// strongnor.cpp: STRONGNOR, 1 - min(1, a + b) of two truth degrees element by
// element.
#include "logic/truthdegrees.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

struct negatedstrongdisjunction : strongdegrees<negatedstrongdisjunction> {
    static double combine(double a, double b) { return 1.0 - boundedsum(a, b); }
};

QUENTH_DYADIC_SCALAR(strongnor, negatedstrongdisjunction)
