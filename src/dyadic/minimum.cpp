// minimum.cpp: MINIMUM, the smaller of two values, element by element on the dyadic engine.
//
// The element rules of minimum, the policy of `minimum` on the dyadic engine.
//
// - Characters compare by code as unsigned bytes, integers as signed 32-bit
//   numbers; two reals, or an integer and a real, give the REAL that is not
//   greater (a NaN on either side keeps the first operand).
// - A pair holding a COMPLEX or QUATERNION value is ordered by its signed
//   magnitude (orderingkey): the first operand wins when key(first) -
//   key(second) is negative or NaN, else the second, a tie included; the
//   difference is exact where the keys round alike or leave the range
//   (keydifference, keys.h). The
//   winner keeps its own type and value, unconverted.
// - OCTONION values are refused (994, or 162 as the grid says); characters
//   against numbers are 162; only addresses are refused at the entry (17).
// - Result cells keep the qualifiers of the cell they overwrite: minimum never
//   gives a subtype. No comparison tolerance: every comparison is exact.
// Commutative for the engine: against a scalar, the rule gets the scalar's
// cell first; ties are decided by that order, not by left and right.

#include <cstdint>

#include "core/operationtable.h"
#include "dyadic/keys.h"
#include "dyadic/policy.h"
#include "dyadic/scalarfunction.h"
#include "number/arithmetics.h"

struct minimization : restrictedgrid<minimization> {
    static constexpr uint32_t reject = ISADDRESS;
    static constexpr bool commutative = true;
    static constexpr uint32_t numbers = typebit(INTEGER) | typebit(REAL) | typebit(COMPLEX) | typebit(QUATERNION);
    static constexpr characterrules characters = characterrules::pairs;

    template <uint32_t First, uint32_t Second>
    static elementresult rule(const data& first, const data& second, double) {
        if constexpr (First == ASCII) {
            return copyof<ASCII>(second.Ascii.character < first.Ascii.character ? second : first);
        } else if constexpr (First == INTEGER && Second == INTEGER) {
            return copyof<INTEGER>(second.Integer.number < first.Integer.number ? second : first);
        } else if constexpr (First <= REAL && Second <= REAL) {
            const double a = realof<First>(first), b = realof<Second>(second);
            return realresult(a > b ? b : a);
        } else {
            const double d = keydifference<First, Second>(first, second);
            return d >= 0.0 ? copyof<Second>(second) : copyof<First>(first);
        }
    }
};

QUENTH_DYADIC_SCALAR(minimum, minimization)
