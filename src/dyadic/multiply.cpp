// multiply.cpp: MULTIPLY, the left value times the right one element by element.
//
// The element rules of multiplication, the policy of `multiply` on the dyadic
// engine.
//
// - Two INTEGER cells are multiplied exactly; the engine's one overflow step
//   makes a product beyond plus or minus MAXLONG a REAL, so a homogeneous
//   integer argument can give a mixed result.
// - A product with a REAL factor is always REAL. A zero factor (an INTEGER 0,
//   a REAL that compares equal to 0.0, so -0.0 too) gives +0.0 whatever the
//   other factor is, an infinity or a NaN included, and never -0.0.
// - A character times the boolean 1 is the character, times 0 a blank; times
//   any other integer it is error 149. A character with anything but an
//   INTEGER is 162 (the engine's grid), so characters pass the rejection mask,
//   and only 16-bit characters and addresses are refused with 17.
// - Hypercomplex products are hypercomplex.h's, left factor times right
//   factor, marked _NUMBER_ with subdetail 0; INTEGER, REAL and character
//   results keep the qualifiers of the cell they overwrite.
// Not commutative: the rule always gets (left cell, right cell).

#include "core/operationtable.h"
#include "dyadic/pairframe.h"
#include "dyadic/policy.h"
#include "dyadic/scalarfunction.h"
#include "number/hypercomplex.h"
#include "report/exception.h"

struct multiplication : dyadicdefaults<multiplication> {
    static constexpr uint32_t reject = ISADDRESS | HASUNICODE;
    static constexpr bool commutative = false;
    static constexpr uint32_t numbers = NUMBERTYPES;
    static constexpr characterrules characters = characterrules::withintegers;

    static constexpr qualifiers widenedqualifiers = keepqualifiers;
    static int64_t integers(int32_t left, int32_t right) { return int64_t(left) * right; }

    // A character times a boolean.
    static elementresult character(unsigned char letter, int32_t factor) {
        if (factor != 0 && factor != 1) [[unlikely]]
            refuseelement(149);
        elementresult v;
        v.type = ASCII;
        v.qualified = keepqualifiers;
        v.character = factor ? letter : ' ';
        return v;
    }

    template <uint32_t L, uint32_t R>
    static elementresult rule(const data& left, const data& right, double) {
        if constexpr (L == ASCII) {
            return character(left.Ascii.character, right.Integer.number);
        } else if constexpr (R == ASCII) {
            return character(right.Ascii.character, left.Integer.number);
        } else if constexpr (L <= REAL && R <= REAL) {
            const double a = numberof<L>(left), b = numberof<R>(right);
            return realresult(a == 0.0 || b == 0.0 ? 0.0 : a * b);
        } else {
            return hypercomplexresult(product(numberof<L>(left), numberof<R>(right)), numberqualifiers);
        }
    }
};

namespace {
bool zeroorone(const data& cell) { return cell.Integer.number == 0 || cell.Integer.number == 1; }
bool conformable(const pointer& left, const pointer& right) {
    if ((left.type_details | right.type_details) & (ISSCALAR | ISONEELEMENT)) return true;
    return left.rank == right.rank && sameshape(left, right);
}
// Characters against integers on the homogeneous walks: every integer must be
// a boolean. This is checked here, before the engine touches anything, so that
// error 149 leaves both operands as they came. The rule refuses such a pair
// too, but a homogeneous walk writes over an operand's own block once the
// types of its pair are settled, and would meet the refusal with the cells
// before it already overwritten, which cannot be put back (the unit tests of
// MULTIPLY hold both operands whole after 149). On the mixed walks the rule's
// refusal is the only one, at the pair itself: they build their result aside,
// so that the operands are whole after it too. Nested calls need no check:
// the operands pushed for them are shared, never rewritten in place. Operands
// the engine refuses for other reasons (17, empty ones) are left to it.
void checkbooleans(pointer** spp, pointer* pc) {
    const pointer& right = **spp;
    const pointer& left = *(*spp - 1);
    if (left.rank < 0 || right.rank < 0 || !left.data_pointer || !right.data_pointer) return;
    if (left.elements == 0 || right.elements == 0) return;
    const uint32_t both = left.type_details | right.type_details;
    if (both & (COMPLEXED | STRUCTURED | ISEMPTY | multiplication::reject)) return;
    const uint32_t lefttype = left.data_pointer->head.type, righttype = right.data_pointer->head.type;
    const pointer* integers = nullptr;
    if (lefttype == ASCII && righttype == INTEGER) integers = &right;
    else if (lefttype == INTEGER && righttype == ASCII) integers = &left;
    if (!integers || !conformable(left, right)) return;
    // A scalar operand's one cell meets every cell of the other operand.
    const uint32_t count = integers->type_details & (ISSCALAR | ISONEELEMENT) ? 1 : integers->elements;
    for (uint32_t cell = 0; cell < count; ++cell)
        if (!zeroorone(integers->data_pointer[cell])) exceptionthrow(149, spp, pc);
}
}  // namespace
void multiply(pointer** spp, pointer* pc, pointer* quads) {
    checkbooleans(spp, pc);
    DYADICS<multiplication>(spp, pc, quads);
}
// The runs reach the rule of two numbers only (a reduction refuses
// characters), and so never the test of booleans above.
bool multiplyruns(reductionwork& work, size_t runstep, size_t cellstep, bool lefttoright) {
    return foldrunsof<multiplication, foldroleof(multiply)>(work, runstep, cellstep, lefttoright);
}
