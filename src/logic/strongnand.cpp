// strongnand.cpp: STRONGNAND, 1 - max(0, a + b - 1) of two truth degrees
// element by element.
#include "logic/truthdegrees.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

struct negatedstrongconjunction : strongdegrees<negatedstrongconjunction> {
    static double combine(double a, double b) { return 1.0 - boundedconjunction(a, b); }
};

QUENTH_DYADIC_SCALAR(strongnand, negatedstrongconjunction)
