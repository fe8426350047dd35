// maximum.cpp: MAXIMUM, the larger of two values, element by element on the dyadic engine.
//
// The element rules of maximum, the policy of `maximum` on the dyadic engine.
//
// - Characters compare by code as unsigned bytes, integers as signed 32-bit
//   numbers; two reals, or an integer and a real, give the REAL that is not
//   smaller (a NaN on either side keeps the first operand).
// - A pair holding a COMPLEX value is ordered by its signed magnitude
//   (orderingkey, arithmetics.h): the first operand wins when key(first) -
//   key(second) is positive or NaN, else the second, a tie included (the
//   difference exact where rounding or the range would decide it). The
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
            const double a = realof<First>(first), b = realof<Second>(second);
            return realresult(a < b ? b : a);
        } else {
            const double d = keydifference<First, Second>(first, second);
            elementresult v = d <= 0.0 ? copyof<Second>(second) : copyof<First>(first);
            if constexpr (First == COMPLEX && Second == COMPLEX) v.qualified = numberqualifiers;
            return v;
        }
    }
};

QUENTH_DYADIC_SCALAR(maximum, maximization)
