// loop.cpp: LOOP, a function called a given number of times.
//
//   state ... | count | function        ->   the state the last pass leaves
//
// Pass k pushes k as the function's last argument; the function takes the
// values below it as its other arguments and must leave as many values as it
// took from the state (a - 1 for a function of a arguments), so that the top
// after every pass is where it was before the first. A pass that leaves more
// has its surplus dropped, and like one that leaves less it ends LOOP with 978
// (980 for a niladic function). Each pass is a nested run one level deeper.
//
// A refusal before the first pass (979 for a neadic function, 800 for state
// missing) leaves both operands; at level 0 one after a pass, like a jump out
// of a pass, puts the count and the state back as they were before the first
// (the function value goes).
#include <algorithm>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/tokens.h"
#include "machine/machine.h"
#include "report/exception.h"
#include "higherorder/functionruns.h"
#include "storage/references.h"
#include "storage/values.h"

namespace {

// The pass number k, a scalar INTEGER of its own, pushed above top.
void pushpass(pointer* top, int32_t k) {
    data* cell = integerblock(1, k);
    top[1] = summation;
    top[1].type_details |= HASINTEGER;
    top[1].data_pointer = cell;
}

// Whether the count is a scalar INTEGER of 0 or more.
bool passcount(const pointer* count) {
    const data* cell = count->data_pointer;
    return count->rank == SCALAR && cell && cell->head.type == INTEGER && cell->Integer.number >= 0;
}

// A refusal once a pass has run: the function goes, and at level 0 the
// count and the state the first pass took come back as they were. The
// report is a safe point, where an interrupt jumps: the handler around the
// passes then gives the function back, and the recovery the operands, so
// here both go only after the report.
cell_outcomes refuseloop(level_state* running, pointer* pc, pointer* function, int number) {
    exception(number, &running->sp, pc);
    dropreference(function);
    restoreheld(running);
    return FAILED;
}

}  // namespace

cell_outcomes loop(level_state* running, pointer* pc) {
    pointer* top = running->sp;
    if (top->rank != FUNCTION) {
        exception(976, &running->sp, pc);
        return FAILED;
    }
    if (!passcount(top - 1)) {
        exception(977, &running->sp, pc);
        return FAILED;
    }
    if (!top->data_pointer || top->elements < 1) {
        exception(991, &running->sp, pc);
        return FAILED;
    }
    int32_t n = top[-1].data_pointer->Integer.number;
    int arguments = top->element.function.arguments;
    // What the first pass would refuse is refused before anything is taken:
    // every pass finds the stack below the count as the first found it.
    if (n > 0) {
        int number = 0;
        if (arguments < 0)
            number = 979;
        else if (arguments >= 1 && (top - 2) - running->subframe + 1 < arguments - 1)
            number = 800;
        if (number) [[unlikely]] {
            exception(number, &running->sp, pc);
            return FAILED;
        }
    }
    if (n > 0) {
        // At level 0 a jump out of a pass puts back the count and the values
        // the first pass takes, as they were.
        const long state = std::min<long>(arguments > 0 ? arguments - 1 : 0, top - 1 - running->subframe);
        holdoperands(running, top - 1 - state, top - 1);
    }
    pointer function = *top;
    dropreference(top - 1);
    running->sp = top - 2;
    if (n == 0) {
        dropreference(&function);
        return FINISHED;
    }
    pointer* expected = running->sp;
    try {
        functionrun runs(&function, running->variables, running->quads, running->level, pc);
        for (int32_t k = 1; k <= n; ++k) {
            pointer* first = expected;
            if (arguments >= 1) {
                pushpass(expected, k);
                first = expected - arguments + 2;
            } else {
                first = expected + 1;
            }
            running->sp = first - 1;  // the cells from first up are the pass's
            pointer* after = runs.run(first, unsigned(arguments));
            running->sp = after;
            if (opstime) running->starttime += duration;
            if (after != expected) {
                for (; running->sp > expected; --running->sp) dropreference(running->sp);
                return refuseloop(running, pc, &function, arguments ? 978 : 980);
            }
        }
    } catch (const ErrorJump&) {
        dropreference(&function);
        throw;
    }
    dropreference(&function);
    releaseoperands(running);
    running->ops = operations;
    operations += n;
    return FINISHED;
}
