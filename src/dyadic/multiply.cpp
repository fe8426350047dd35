// multiply.cpp: MULTIPLY, the left value times the right one element by element.
#include "dyadic/multiply.h"

#include "core/operationtable.h"
#include "dyadic/scalarfunction.h"
#include "report/exception.h"

namespace {

bool zeroorone(const data& cell) { return cell.Integer.number == 0 || cell.Integer.number == 1; }

bool conformable(const pointer& left, const pointer& right) {
    if ((left.type_details | right.type_details) & (ISSCALAR | ISONEELEMENT)) return true;
    if (left.rank != right.rank || left.elements != right.elements) return false;
    if (!left.shape_pointer || !right.shape_pointer) return false;
    for (int32_t axis = 0; axis < right.rank; ++axis)
        if (left.shape_pointer[axis].Integer.number != right.shape_pointer[axis].Integer.number) return false;
    return true;
}

// Characters against integers on the homogeneous walks: every integer must be
// a boolean. The engine runs these walks as tight loops that collect the
// result kinds only at their end, so a refusal from the rule after some cells
// were written into an operand's own block would leave that operand's flags
// naming the wrong kinds. The integers are therefore checked here, before the
// engine touches anything, and the refusal leaves both operands as they came.
// The mixed walks refuse at the pair itself; the engine collects kinds there
// cell by cell. Nested calls need no check: the operands pushed for them are
// shared, never rewritten in place. Operands the engine refuses for other
// reasons (17, empty ones) are left to it.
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

// The runs reach the rule of two numbers only: a reduction refuses characters.
bool multiplyruns(reductionwork& work, size_t runstep, size_t cellstep, bool lefttoright) {
    return foldruns<multiplication>(work, runstep, cellstep, lefttoright);
}
