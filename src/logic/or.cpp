// or.cpp: OR, the larger of two truth degrees element by element.
//
// Beyond the shared rules of truthdegrees.h:
//   - two characters, or two integers, whose subtypes share the _BOOLEAN_ or
//     the _BINARY_ bit are or-ed bitwise (8 or 32 bits): the result keeps the
//     first element's type and gets the common subtype bits;
//   - an integer first with a real second, both marked _PROBABLE_ and the real
//     not _LOGICAL_, gives the truth value of either being nonzero (a NaN is
//     nonzero). Every other integer with a real, in either order, is the
//     larger of the two degrees, so the result is within [0, 1] whatever the
//     operands' order and subtypes.
// Hypercomplex results are _NUMBER_.
#include "logic/truthdegrees.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"

struct disjunction : truthdegrees<disjunction> {
    static constexpr characterrules characters = characterrules::pairs;
    static constexpr uint16_t hypercomplexsubtype = _NUMBER_;
    static double combine(double a, double b) { return largerof(a, b); }

    template <uint32_t L, uint32_t R>
    static elementresult rule(const data& first, const data& second, double QuadCT) {
        if constexpr (L == R && (L == ASCII || L == INTEGER)) {
            const uint16_t common = first.head.subtype & second.head.subtype;
            if (common & (_BOOLEAN_ | _BINARY_)) {
                elementresult v;
                v.type = L;
                v.qualified = {true, common, MUTABLE};
                if constexpr (L == ASCII) v.character = first.Ascii.character | second.Ascii.character;
                else v.integer = first.Integer.number | second.Integer.number;
                return v;
            }
        } else if constexpr (L == INTEGER && R == REAL) {
            if (!(second.head.subtype & _LOGICAL_) && (first.head.subdetail & second.head.subdetail & _PROBABLE_))
                return booleanresult(first.Integer.number != 0 || second.Real.number != 0.0);
        }
        return truthdegrees<disjunction>::rule<L, R>(first, second, QuadCT);
    }
};

QUENTH_DYADIC_SCALAR(Or, disjunction)
