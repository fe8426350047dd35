// policy.h: what a dyadic scalar function's policy provides, and the defaults
// it builds on: the walks that classify answers for, the grid of refusals of
// addition and subtraction, and the character rules.
//
// How a function plugs in (dyadic/subtract.cpp is the example: a policy that
// only its function uses sits in the function's file, with the line that
// makes the function of it):
//
//     struct subtraction : numericdefaults<subtraction> {   // reject, numbers, characters
//         static constexpr bool commutative = false;
//         // optional: two INTEGER cells combined exactly; the engine turns a
//         // result beyond plus or minus MAXLONG into a REAL
//         static constexpr qualifiers widenedqualifiers = numberqualifiers;
//         static int64_t integers(int32_t left, int32_t right) { return int64_t(left) - right; }
//         template <uint32_t L, uint32_t R>
//         static elementresult rule(const data& left, const data& right, double QuadCT);
//     };
//     QUENTH_DYADIC_SCALAR(subtract, subtraction)
//
// The last line (scalarfunction.h) defines `subtract`, the function its row
// of the table of operations names, and `subtractruns`, the fold of its
// reductions by the same rules (which SUBTRACT's reductions ask for on a
// mixed argument: the driver folds one of a single type inline). A function
// whose reductions never ask for such a fold (it does not fold, or, as ADD,
// its inline fold takes every plain argument) has a row of the form
// `dyadicalone` and the line QUENTH_DYADIC_SCALAR_ALONE(add, addition). A
// policy that other code uses too has a header of its own: add.h (the
// engine's tests), logarithm.h (POWER), the families of logic/.
//
// What the policy provides:
//   reject       the type_details bits of which either operand having one is error 17
//   commutative  true: on the scalar walks the rule always gets (scalar cell, array cell),
//                whichever side the scalar came from (ties of minimum and maximum rely on
//                it); false: the rule always gets (left cell, right cell)
//   numbers      the numeric types with rules (typebit of INTEGER ... OCTONION); a pair
//                with a numeric type outside it is error 994
//   characters   none, pairs (two ASCII cells) or withintegers (an ASCII cell with an
//                INTEGER cell, either order)
//   rule<L, R>   the element rule of the pair of cell types L (left) and R (right):
//                reads the two cells and returns the result's type, value and, when it
//                sets them, its qualifiers (arithmetics.h). It never writes a cell: the
//                engine stores the value, gives an OCTONION result its block and
//                collects the result's kind. Instantiated only for the pairs that
//                hasrule<L, R>() accepts (by default pairaccepted, from numbers and
//                characters). QuadCT is the #CT of the call. A rule that refuses
//                its pair's values calls refuseelement(number): the engine reports
//                the number and jumps. A boolean result is an INTEGER 0 or 1 with
//                the qualifiers {true, _BOOLEAN_, 0}.
//   integers     optional, with widenedqualifiers: the exact combination of two INTEGER
//                cells as a 64-bit integer, in place of rule<INTEGER, INTEGER>; the
//                step to REAL beyond the integer bound is the engine's
//   octonionresults  false where no rule gives an OCTONION (the comparisons, whose
//                results are truth values): a homogeneous walk over octonion cells may
//                then write over them in place whatever holds their blocks; by
//                default true, and an octonion result needs a block of its own
//   classify     optional: which pairs get the rule, which recurse and which are
//                refused with which error, per walk (see `arrangement`); the default
//                below is the grid of addition and subtraction, which also serves a
//                function with character rules; a function whose refusals differ
//                (minimum's 162 for two homogeneous octonion arrays, say) hides it
//                with its own
#ifndef QUENTH_DYADIC_POLICY_H
#define QUENTH_DYADIC_POLICY_H

#include <concepts>
#include <cstdint>

#include "core/structures.h"
#include "number/arithmetics.h"

// The six walks, named by what each dispatches first (outer) and then (inner).
// A walk over a mixed operand asks classify about the outer type alone first
// (inner ANYTYPE), once per call, and then about every pair.
enum class arrangement : uint8_t {
    scalar_mixed,       // outer: the scalar's cell; inner: each array cell
    scalar_homogeneous, // outer: the array's first cell; inner: the scalar's cell
    two_mixed,          // outer: each left cell; inner: the right cell
    mixed_left,         // outer: the right (homogeneous) array's first cell; inner: each left cell
    mixed_right,        // outer: the left (homogeneous) array's first cell; inner: each right cell
    two_homogeneous,    // outer: the right array's first cell; inner: the left array's
};

// The answers of classify: the pair's rule, a recursion into the function, or
// the number of the error that refuses the pair (162, 991, 994).
enum pairoutcome : int {
    APPLY = 0,
    NESTED = 1,
};
inline constexpr uint32_t ANYTYPE = 0;

enum class characterrules : uint8_t {
    none,           // characters are refused (162)
    pairs,          // two ASCII cells
    withintegers,   // an ASCII cell with an INTEGER cell, in either order
};

inline constexpr uint32_t typebit(uint32_t type) { return type < 32 ? 1u << type : 0; }
inline constexpr uint32_t NUMBERTYPES =
    typebit(INTEGER) | typebit(REAL) | typebit(COMPLEX) | typebit(QUATERNION) | typebit(OCTONION);

// The default policy members, from a policy's numbers and characters.
template <class Policy>
struct dyadicdefaults {
    static constexpr bool accepts(uint32_t type) { return typebit(type) & Policy::numbers; }
    static constexpr bool octonionresults = true;
    static constexpr bool hascharacters() { return Policy::characters != characterrules::none; }

    static constexpr bool pairaccepted(uint32_t left, uint32_t right) {
        if (Policy::accepts(left) && Policy::accepts(right)) return true;
        switch (Policy::characters) {
        case characterrules::pairs: return left == ASCII && right == ASCII;
        case characterrules::withintegers:
            return (left == ASCII && right == INTEGER) || (left == INTEGER && right == ASCII);
        default: return false;
        }
    }

    template <uint32_t L, uint32_t R>
    static constexpr bool hasrule() { return Policy::pairaccepted(L, R); }

    // The grid of the walks. Numbers without rules are 994 and every other pair
    // without a rule 162; nested cells recurse on the walks over mixed operands
    // and are impossible (991) on the scalar walk over a homogeneous array.
    static constexpr int classify(arrangement where, uint32_t outer, uint32_t inner) {
        const bool characters = Policy::hascharacters();
        const bool outernumber = isnumbertype(outer), innernumber = isnumbertype(inner);
        switch (where) {
        case arrangement::scalar_homogeneous:
            if (outer == SUBARRAY) return 991;
            if (outer == UNI_CODE) return characters ? 994 : 162;
            if (outernumber) {
                if (!Policy::accepts(outer)) return 994;
            } else if (!(outer == ASCII && characters)) {
                return 162;
            }
            if (inner == ANYTYPE) return APPLY;
            if (inner == SUBARRAY) return outer == ASCII ? 162 : 991;
            if (outernumber && innernumber && !Policy::accepts(inner)) return 994;
            return Policy::pairaccepted(inner, outer) ? APPLY : 162;

        case arrangement::scalar_mixed:
            if (outernumber) {
                if (!Policy::accepts(outer)) return 994;
            } else if (outer == UNI_CODE) {
                return 994;
            } else if (outer != SUBARRAY && !(outer == ASCII && characters)) {
                return 162;
            }
            if (inner == ANYTYPE) return APPLY;
            if (outer == SUBARRAY)
                return innernumber || inner == SUBARRAY || (characters && inner == ASCII) ? NESTED : 162;
            if (inner == SUBARRAY) return NESTED;
            if (outernumber && innernumber && !Policy::accepts(inner)) return 994;
            return Policy::pairaccepted(outer, inner) ? APPLY : 162;

        case arrangement::two_mixed:
            if (outer == SUBARRAY)
                return innernumber || inner == SUBARRAY || (characters && inner == ASCII) ? NESTED : 162;
            if (outer == UNI_CODE) return characters ? 994 : 162;
            if (outernumber) {
                if (inner == SUBARRAY) return NESTED;
                if (innernumber && !(Policy::accepts(outer) && Policy::accepts(inner))) return 994;
            }
            return Policy::pairaccepted(outer, inner) ? APPLY : 162;

        case arrangement::mixed_left:
        case arrangement::mixed_right:
            if (outernumber) {
                if (!Policy::accepts(outer)) return 994;
            } else if (outer == UNI_CODE) {
                return characters ? 994 : 162;
            } else if (outer != SUBARRAY && !(outer == ASCII && characters)) {
                return 162;
            }
            if (inner == ANYTYPE) return APPLY;
            if (outer == SUBARRAY) return innernumber || inner == SUBARRAY ? NESTED : 162;
            if (outer == ASCII) {
                if (inner == UNI_CODE && where == arrangement::mixed_right) return 994;
                return Policy::pairaccepted(outer, inner) ? APPLY : 162;
            }
            if (inner == SUBARRAY) return NESTED;
            if (innernumber && !Policy::accepts(inner)) return 994;
            return Policy::pairaccepted(outer, inner) ? APPLY : 162;

        case arrangement::two_homogeneous:
            if (outernumber) {
                if (!Policy::accepts(outer)) return 994;
            } else if (outer == UNI_CODE) {
                return characters ? 994 : 162;
            } else if (!(outer == ASCII && characters)) {
                return 162;
            }
            if (inner == ANYTYPE) return APPLY;
            if (outernumber && innernumber && !Policy::accepts(inner)) return 994;
            return Policy::pairaccepted(inner, outer) ? APPLY : 162;
        }
        return 991;
    }
};

// A policy that combines two INTEGER cells exactly and leaves the bound to the engine.
template <class Policy>
concept widensintegers = requires(int32_t left, int32_t right) {
    { Policy::integers(left, right) } -> std::same_as<int64_t>;
    Policy::widenedqualifiers;
};

// The base of the arithmetic of numbers alone (ADD, SUBTRACT, DIVIDE): every
// numeric type has rules, and characters and addresses are refused (17).
template <class Policy>
struct numericdefaults : dyadicdefaults<Policy> {
    static constexpr uint32_t reject = ISADDRESS | HASASCII | HASUNICODE;
    static constexpr uint32_t numbers = NUMBERTYPES;
    static constexpr characterrules characters = characterrules::none;
};

// The refusals of a function that leaves some hypercomplex types out (minimum
// the octonions; maximum, residue, power, logarithm and binomial quaternions
// and octonions too), and the character grid of the ordering comparisons. They
// differ from the engine's default grid where these functions have always
// differed from addition:
//   - two homogeneous arrays: an unimplemented right argument is 162; an
//     unimplemented left one is 994 against an INTEGER right argument and 162
//     against any other number;
//   - two arrays taken cell by cell: an unimplemented left cell is 994 before
//     its partner is looked at, a nested partner included;
//   - with characters: a nested cell recurses against a 16-bit character
//     cell, and a homogeneous ASCII right argument refuses a homogeneous
//     16-bit character left one with 994.
template <class Policy>
struct restrictedgrid : dyadicdefaults<Policy> {
    static constexpr bool unimplemented(uint32_t type) { return isnumbertype(type) && !Policy::accepts(type); }

    static constexpr int classify(arrangement where, uint32_t outer, uint32_t inner) {
        const bool characters = Policy::hascharacters();
        switch (where) {
        case arrangement::two_homogeneous:
            if (unimplemented(outer)) return 162;
            if (inner == ANYTYPE) break;
            if (isnumbertype(outer) && unimplemented(inner)) return outer == INTEGER ? 994 : 162;
            if (characters && outer == ASCII && inner == UNI_CODE) return 994;
            break;
        case arrangement::two_mixed:
            if (unimplemented(outer)) return 994;
            if (characters && outer == SUBARRAY && inner == UNI_CODE) return NESTED;
            break;
        case arrangement::scalar_mixed:
            if (characters && outer == SUBARRAY && inner == UNI_CODE) return NESTED;
            break;
        default:
            break;
        }
        return dyadicdefaults<Policy>::classify(where, outer, inner);
    }
};

// The base of the functions of integers, reals and complex numbers alone
// (RESIDUE, POWER, LOGARITHM, BINOMIAL): quaternions and octonions are
// refused by the restricted grid, characters and addresses at the entry (17),
// and the rule always gets (left, right).
template <class Policy>
struct complexgrid : restrictedgrid<Policy> {
    static constexpr uint32_t reject = ISADDRESS | HASASCII | HASUNICODE;
    static constexpr bool commutative = false;
    static constexpr uint32_t numbers = typebit(INTEGER) | typebit(REAL) | typebit(COMPLEX);
    static constexpr characterrules characters = characterrules::none;
};

#endif
