// conditions.cpp: conditional execution: CHECK, IF, JUMP and the
// modifier cells IF_YES and IF_NO, rows of the table of operations.
//
// CHECK sets the truth of its own level (`level_state::truth`): -1 before
// any CHECK, then 0 or 1. A truth degree strictly between 0 and 1 is decided
// by a draw from the process's one generator.
//
// A modifier cell governs the instruction it was compiled from. When that
// instruction is to run, the level runs it from a copy of the cell
// (`level_state::governed`) rewritten into the plain instruction, and the
// stored cell is never changed: a recursive call that meets the same cell,
// an error exit or a jump out of the governed instruction all leave the
// program as it was compiled. `ifyesno` tells that the current instruction
// runs from the copy.
//
// The modifier cell ends with GOVERNED when the instruction it governs is to
// run: the machine then dispatches `governed` as the current cell.
#include "machine/levels.h"

#include <cstdlib>

#include "core/operationtable.h"
#include "core/tokens.h"
#include "machine/nested.h"
#include "number/draws.h"
#include "number/math.h"
#include "report/exception.h"
#include "storage/references.h"

/* Truth degrees. PROBABLE_R decides a degree: 0 or less is false, 1 or more
 * true, anything between (and a NaN, which is false) by a draw. */

// CHECK draws once for every real degree, the certain ones too, so that the
// draws it takes do not depend on the degree.
static int32_t checkdegree(double degree) {
    if (degree <= 0.0 || degree >= 1.0) ::random();
    return PROBABLE_R(degree);
}

// IF draws only for a degree strictly between 0 and 1, or a NaN.
static bool drawn(double degree) { return !(degree <= 0.0 || degree >= 1.0); }

/* CHECK: the truth of this level from the value on top, which is dropped. */

cell_outcomes check(level_state* running, pointer* pc) {
    pointer* top = running->sp;
    uint32_t flags = top->type_details;
    int32_t truth;
    if (flags & (ISSCALAR | ISONEELEMENT)) {
        data* cell = top->data_pointer;
        switch (cell ? cell->head.type : 0) {
        case INTEGER:
            truth = cell->Integer.number > 0;
            break;
        case REAL:
            truth = checkdegree(cell->Real.number);
            break;
        case COMPLEX:
            truth = checkdegree(1.0 - contradict_c(cell));
            break;
        case QUATERNION:
            truth = checkdegree(1.0 - contradict_q(cell));
            break;
        case OCTONION:
            truth = checkdegree(1.0 - contradict_o(cell));
            break;
        default:
            exception(804, &running->sp, pc);
            return FAILED;
        }
    } else {
        truth = flags & ISEMPTY ? 0 : 1;
    }
    running->truth = truth;
    discardtop(running);
    return FINISHED;
}

/* IF: the value below the condition stays, or becomes an empty vector. */

// Empties value in place: its data goes, its shape block stays when it is its
// own, and it becomes an empty vector of depth 1.
static void emptyvalue(pointer* value) {
    data* shape = value->rank > 0 && value->shape_pointer && blockcount(value->shape_pointer) == 1
                      ? value->shape_pointer
                      : nullptr;
    if (!shape) shape = static_cast<data*>(getblock(sizeof(data)));  // may jump: nothing changed yet
    pointer old = *value;
    if (old.shape_pointer == shape) old.shape_pointer = nullptr;
    dropreference(&old);
    shape[0].Integer.type = INTEGER;
    shape[0].Integer.subtype = _NUMBER_;
    shape[0].Integer.number = 0;
    *value = pointer{};
    value->rank = VECTOR;
    value->type_details = ISEMPTY | ISVECTOR;
    value->shape_pointer = shape;
    value->element.depth = 1;
}

// A refused condition is reported on top, and the two operands are left in
// their order.
static cell_outcomes refusecondition(level_state* running, pointer* pc, int number) {
    swaptop(running);
    exception(number, &running->sp, pc);
    swaptop(running);
    return FAILED;
}

cell_outcomes conditional(level_state* running, pointer* pc) {
    pointer* condition = running->sp - 1;
    uint32_t flags = condition->type_details;
    data* cell = condition->data_pointer;
    if (!(flags & (ISSCALAR | ISONEELEMENT))) return refusecondition(running, pc, 801);
    bool truth;
    bool random = false;
    if (cell && cell->head.type == INTEGER) {
        truth = cell->Integer.number > 0;
    } else if (cell && cell->head.type == REAL) {
        random = drawn(cell->Real.number);
        truth = PROBABLE_R(cell->Real.number);
    } else {
        return refusecondition(running, pc, 802);
    }
    // The value is emptied while the condition is still below it, so that
    // storage refused for its shape leaves both operands.
    if (!truth) emptyvalue(running->sp);
    righttop(running);
    // A value kept or emptied by a draw is a random result.
    if (random) running->sp->type_details |= ISPROBABLE;
    return FINISHED;
}

/* JUMP: on at cell n of the running code (the first cell is 1), or, with 0,
 * the end of the level; an empty vector does nothing. */

// The target's cell number, or -1 when it names none.
static long jumptarget(const pointer* target) {
    const data* cell = target->data_pointer;
    if (!cell || !target->elements || cell->head.type != INTEGER) return -1;
    long n = cell->Integer.number;
    if (target->rank == SCALAR) return n >= 0 ? n : -1;
    return target->rank >= 1 && n > 0 ? n : -1;
}

// Whether cell n lies within the running code: no end cell comes before it
// (the end cell itself may be the target, and ends the level).
static bool withincode(const level_state* running, long n) {
    for (long i = 0; i < n - 1; ++i)
        if (running->instructions[i].type_details == END) return false;
    return true;
}

cell_outcomes jump(level_state* running, pointer* pc) {
    pointer* target = running->sp;
    if ((target->type_details & (ISEMPTY | ISVECTOR)) == (ISEMPTY | ISVECTOR)) {
        discardtop(running);
        return FINISHED;
    }
    long n = jumptarget(target);
    if (n < 0 || !withincode(running, n)) {
        exception(138, &running->sp, pc);
        return FAILED;
    }
    discardtop(running);
    if (n == 0) return ENDED;
    running->pc = running->instructions + (n - 2);  // the loop steps on to cell n
    return FINISHED;
}

/* IF_YES and IF_NO. */

cell_outcomes modifiercell(level_state* running, pointer* pc) {
    uint16_t token = pc->element.operator_.verb;
    if (running->truth < 0) {
        exception(token == IF_YES ? 147 : 148, &running->sp, pc);
        return FAILED;
    }
    bool skip = token == IF_YES ? running->truth == 0 : running->truth == 1;
    if (pc->element.operator_.adverb == FUNCTIONKIND) {
        if (operandsof(running) < 1) {
            if (skip) return FINISHED;
            exception(800, &running->sp, pc);
            return FAILED;
        }
        if (skip) {
            discardtop(running);
            return FINISHED;
        }
        return executeinstruction(running, pc);
    }
    if (skip) return FINISHED;
    pointer& governed = running->governed;
    governed = *pc;
    governed.element.operator_.verb = pc->element.operator_.adverb;
    governed.element.operator_.adverb = static_cast<uint16_t>(pc->elements);
    running->ifyesno = token;
    return GOVERNED;
}
