// strongor.cpp: STRONGOR, the bounded sum min(1, a + b) of two truth degrees
// element by element.
#include "truthdegrees.h"

#include "operators.h"

struct strongdisjunction : strongdegrees<strongdisjunction> {
    static double combine(double a, double b) { return boundedsum(a, b); }
};

void strongor(pointer** spp, pointer* pc, pointer* quads) { DYADICS<strongdisjunction>(spp, pc, quads); }
