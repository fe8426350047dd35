// maximum.cpp: MAXIMUM, the larger of two values, element by element on the dyadic engine.
//
// The element rules of maximum, the policy of `maximum` on the dyadic engine.
//
// - Characters compare by code as unsigned bytes, integers as signed 32-bit
//   numbers; two reals, or an integer and a real, give the larger REAL
//   (largerof: +0 above -0, and a NaN wins), the same in either order.
// - A pair holding a COMPLEX value is ordered by its signed magnitude
//   (orderingkey, arithmetics.h): the first operand wins when key(first) -
//   key(second) is positive, else the second, a tie included (the
//   difference exact where rounding or the range would decide it); a value
//   with a NaN part wins in either order (keypicksfirst, keys.h). The
//   winner keeps its own type and value; two COMPLEX values give a _NUMBER_
//   cell, every other result keeps the qualifiers of the cell it overwrites.
// - QUATERNION and OCTONION values are refused (994, or 162 as the grid says);
//   characters against numbers are 162; only addresses are refused at the
//   entry (17). No comparison tolerance: every comparison is exact.
// Commutative for the engine, as minimum is.

#include "core/operationtable.h"
#include "dyadic/keys.h"
#include "dyadic/policy.h"
#include "dyadic/scalarfunction.h"
#include "number/arithmetics.h"

struct maximization : restrictedgrid<maximization> {
    static constexpr uint32_t reject = ISADDRESS;
    static constexpr bool commutative = true;
    static constexpr uint32_t numbers = typebit(INTEGER) | typebit(REAL) | typebit(COMPLEX);
    static constexpr characterrules characters = characterrules::pairs;

    template <uint32_t First, uint32_t Second>
    static elementresult rule(const data& first, const data& second, double) {
        if constexpr (First == ASCII) {
            return copyof<ASCII>(second.Ascii.character > first.Ascii.character ? second : first);
        } else if constexpr (First == INTEGER && Second == INTEGER) {
            return copyof<INTEGER>(second.Integer.number > first.Integer.number ? second : first);
        } else if constexpr (First <= REAL && Second <= REAL) {
            return realresult(largerof(realof<First>(first), realof<Second>(second)));
        } else {
            elementresult v = keypicksfirst<First, Second, true>(first, second) ? copyof<First>(first)
                                                                               : copyof<Second>(second);
            if constexpr (First == COMPLEX && Second == COMPLEX) v.qualified = numberqualifiers;
            return v;
        }
    }
};

QUENTH_DYADIC_SCALAR(maximum, maximization)
