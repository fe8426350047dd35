// nor.cpp: NOR, one minus the larger of two truth degrees element by element.
//
// Hypercomplex results are truth degrees component by component, _LOGICAL_.
// The reductions do not fold NOR.
#include "logic/truthdegrees.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

struct negateddisjunction : truthdegrees<negateddisjunction> {
    static constexpr characterrules characters = characterrules::pairs;
    static constexpr uint16_t hypercomplexsubtype = _LOGICAL_;
    static double combine(double a, double b) { return 1.0 - largerof(a, b); }
};

QUENTH_DYADIC_SCALAR_ALONE(nor, negateddisjunction)
