// strongand.cpp: STRONGAND, the bounded conjunction max(0, a + b - 1) of two
// truth degrees element by element.
#include "logic/truthdegrees.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

struct strongconjunction : strongdegrees<strongconjunction> {
    static double combine(double a, double b) { return boundedconjunction(a, b); }
};

QUENTH_DYADIC_SCALAR(strongand, strongconjunction)
