// and.cpp: AND, the smaller of two truth degrees element by element.
//
// Hypercomplex results are _NUMBER_. A real beside a quaternion is its clamped
// degree in both orders, as beside every other type.
#include "logic/truthdegrees.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

struct conjunction : truthdegrees<conjunction> {
    static constexpr characterrules characters = characterrules::pairs;
    static constexpr uint16_t hypercomplexsubtype = _NUMBER_;
    static double combine(double a, double b) { return smallerof(a, b); }
};

QUENTH_DYADIC_SCALAR(And, conjunction)
