// minimum.cpp: MINIMUM, the smaller of two values, element by element on the dyadic engine.
//
// The element rules of minimum, the policy of `minimum` on the dyadic engine.
//
// - Characters compare by code as unsigned bytes, integers as signed 32-bit
//   numbers; two reals, or an integer and a real, give the smaller REAL
//   (smallerof: -0 below +0, and a NaN wins), the same in either order.
// - A pair holding a COMPLEX or QUATERNION value is ordered by its signed
//   magnitude (orderingkey): the first operand wins when key(first) -
//   key(second) is negative, else the second, a tie included; the
//   difference is exact where the keys round alike or leave the range
//   (keydifference, keys.h), and a value with a NaN part wins in either
//   order (keypicksfirst). The winner keeps its own type and value,
//   unconverted.
// - OCTONION values are refused (994, or 162 as the grid says); characters
//   against numbers are 162; only addresses are refused at the entry (17).
// - Result cells keep the qualifiers of the cell they overwrite: minimum never
//   gives a subtype. No comparison tolerance: every comparison is exact.
// Commutative for the engine: against a scalar, the rule gets the scalar's
// cell first; ties of keys are decided by that order, not by left and right.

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
            return realresult(smallerof(realof<First>(first), realof<Second>(second)));
        } else {
            return keypicksfirst<First, Second, false>(first, second) ? copyof<First>(first) : copyof<Second>(second);
        }
    }
};

QUENTH_DYADIC_SCALAR(minimum, minimization)
