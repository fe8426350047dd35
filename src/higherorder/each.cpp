// each.cpp: EACH, and the run of a function on one value with the storing of
// its result, which MASK shares (functionruns.h).
//
// EACH runs a monadic function on every element of the value below it and
// gathers the results in the value's shape: a scalar result becomes an
// element, an array result a nested element. Each element is placed in the
// argument's own cell E, run on there, and its result stored before the next
// one is placed. The result is built in the argument's data block when no one
// else holds it and a failing run would abandon the argument's cell anyway;
// otherwise in a new block, the argument's being released at the end, and a
// failing run puts the argument back as it was (reading, below).
#include <cassert>
#include <cstring>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/tokens.h"
#include "machine/machine.h"
#include "machine/nested.h"
#include "number/elements.h"
#include "report/exception.h"
#include "higherorder/functionruns.h"
#include "storage/references.h"
#include "storage/symtab.h"
#include "storage/values.h"
#include "structural/structural.h"

/* The run of a function on one value. */

functionrun::functionrun(const pointer* function, symtabs* variables, pointer* quads, unsigned level, pointer* pc)
    : code(reinterpret_cast<pointer*>(function->data_pointer)),
      chain(variables),
      quads(quads),
      level(level),
      locals(function->element.function.locals),
      pushed(false),
      pc(pc) {
    // Every run is one more nested machine; refuse before the first.
    if (!cannest()) [[unlikely]]
        exceptionthrow(806, nullptr, pc);
    symbols* table = code[function->elements - 1].Named_Union.ConText;
    if (table) {
        chain = pushtable(chain, table);
        pushed = true;
    }
}

functionrun::~functionrun() {
    if (pushed) poptable(chain);
}

pointer* functionrun::run(pointer* first, unsigned arguments, bool* failed) {
    pointer* subframe = first;
    if (locals) {
        if (first + locals + arguments > stacktop + 2) [[unlikely]] {
            // Like a run that fails, a refused one leaves nothing behind.
            for (pointer* argument = first + arguments; argument-- > first;) dropreference(argument);
            exceptionthrow(806, nullptr, pc);
        }
        subframe = first + locals;
        if (arguments) std::memmove(subframe, first, size_t(arguments) * sizeof(pointer));
        for (pointer* local = first; local < subframe; ++local) {
            *local = pointer{};
            local->rank = VARIABLE;  // unset: nothing to release
        }
    }
    return runs.run(code + 1, chain, first, subframe, subframe + arguments - 1, quads, level, failed);
}

pointer* functionrun::runon(pointer* E) {
    pointer* top = run(E, 1);
    if (top < E) {
        emptyvector(E);
        top = E;
    }
    return top;
}

/* The storing of a run's result. */

void abandonruns(pointer* base, pointer* E, bool held) {
    if (held) dropreference(E);
    for (pointer* left = base; left < E; ++left) dropreference(left);
}

void checkstorable(const pointer* result, pointer* pc) {
    if (result->rank < 0 || (result->rank == 0 && !result->data_pointer)) [[unlikely]]
        exceptionthrow(994, nullptr, pc);
    if (deepest(*result)) [[unlikely]]
        exceptionthrow(806, nullptr, pc);
}

uint32_t storevalue(data* cell, pointer* value, int16_t& depth) {
    if (value->rank > 0) {
        pointer* holder = static_cast<pointer*>(getblockraw(sizeof(pointer)));
        *holder = *value;
        *cell = data{};
        cell->Subarray.type = SUBARRAY;
        cell->Subarray.pointer = holder;
        if (value->element.depth + 1 > depth) depth = static_cast<int16_t>(value->element.depth + 1);
        return STRUCTURED | ISSTRUCTURE;
    }
    // The one cell passes to the result; a block held by others as well keeps
    // what its cell points to, so the copy takes references of its own.
    data* block = value->data_pointer;
    *cell = *block;
    if (blockcount(block) == 1) {
        releaseblock(block);
        releaseblock(value->shape_pointer);
    } else {
        sharereferences(cell, 1);
        dereferencepoint(value);
    }
    return 0;
}

void storerunresult(data* cell, pointer* result, uint32_t& Has, int16_t& depth) {
    uint32_t flags = result->type_details;
    Has |= flags | storevalue(cell, result, depth);
}

void finishresult(pointer* E, pointer argument, data* result, uint32_t Has, int16_t depth, uint32_t n) {
    if (n > 1) Has = withcomplexed(Has, n);
    // The result has the argument's rank and element count, so it keeps the
    // argument's ISSCALAR, ISONEELEMENT and ISEMPTY: a run's would make a
    // vector a scalar, or a full value an empty one, to the operations.
    Has &= ~uint32_t(ISSCALAR | ISONEELEMENT | ISEMPTY);
    argument.type_details = (argument.type_details & ~(uint32_t(HAS) | COMPLEXED)) | Has;
    argument.element.depth = depth;
    argument.data_pointer = result;
    operations += static_cast<double>(n);
    *E = argument;
}

void plaincells(data* block, uint32_t from, uint32_t n) {
    for (data* cell = block + from, *end = block + from + n; cell != end; ++cell) {
        *cell = data{};
        cell->Integer.type = INTEGER;
    }
}

void dropresults(data* block, uint32_t n) {
    dereferencedataelems(block, n);
    releaseblock(block);
}

/* EACH. */

namespace {

// How EACH reads the argument's cells while it builds its result. What an
// element holds passes to the run in E; the argument gives up as much of it
// as it can, as long as a failing run can still be undone.
enum class reading : unsigned char {
    // The argument's block becomes the result's: each cell's contents pass
    // to E, and the cell is a plain one from then on. Only where a failing
    // run abandons the argument's cell anyway.
    moving,
    // Others hold the block too, and the runs cannot let them go
    // (keepsoutsidevalues): a nested element passes to E the references the
    // argument's copy holds on it (all holders of a block hold what its
    // nested cells hold), and the copy lets its hold on the element's holder
    // block go; at the end the copy lets go of the block alone, without a
    // walk. A failure takes those references again.
    lending,
    // E takes references of its own, and the argument keeps all of its own.
    copying,
};

// The element in cell from, placed in E as a value of its own, of its own
// kind (in an array of characters and numbers a number is a number to the
// function; plain: its cells own nothing). Refused (994, or 27 for a
// scalar's cell) before anything is changed.
void placeelement(pointer* E, data* from, bool plain, reading how, pointer* pc) {
    uint32_t type = from->head.type;
    if (type == SUBARRAY) {
        pointer* holder = static_cast<pointer*>(from->Subarray.pointer);
        *E = *holder;
        if (how == reading::copying)
            referencepoint(E);
        else
            releaseblock(holder);  // moving: freed; lending: others still hold it
        return;
    }
    if (type < ASCII || type > OCTONION) [[unlikely]]
        exceptionthrow(994, nullptr, pc);
    data* cell = static_cast<data*>(getblockraw(sizeof(data)));
    *cell = *from;
    if (how != reading::moving && !plain) sharereferences(cell, 1);
    markplain(cell, plain);  // a cell of cells that own nothing owns nothing: its copies need no walk
    *E = pointer{};
    E->rank = SCALAR;
    E->type_details = kindbit(type) | ISSCALAR;
    E->elements = 1;
    E->data_pointer = cell;
}

// Whether no run of the function can let go of a value that something
// outside the run holds: its body holds only values, operations and the
// words that move values on the run's own stack. A name it could store,
// forget or wipe, or code it could run (a name may hold an operator, which
// runs when pushed), might let go of the last other hold on what a lending
// walk lends, and the walk could then not be undone.
bool keepsoutsidevalues(const pointer* function) {
    const pointer* code = reinterpret_cast<const pointer*>(function->data_pointer);
    for (uint32_t i = 1; i < function->elements; ++i) {
        const pointer& cell = code[i];
        if (cell.rank >= 0) continue;  // a value
        if (cell.rank != OPERATOR) return false;
        const uint16_t verb = cell.element.operator_.verb;
        if (verb >= NUMBER_OF_TOKENS) return false;
        switch (operationtable[verb].form) {
        case callingform::inplace:
        case callingform::byaddress:
        case callingform::twodescriptors:
        case callingform::refusing:
        case callingform::unbuilt:
            continue;
        case callingform::machine:
            switch (verb) {
            case DISCARD: case DUPLICATE: case SWAP: case RIGHT: case CLEAR: case NOOP: case FUNCTIONEND: case RETURN:
                continue;
            default:
                return false;
            }
        default:
            return false;
        }
    }
    return true;
}

}  // namespace

pointer* monadiceach(pointer* function, symtabs* variables, pointer* frame, pointer* subframe, pointer* sp,
                     pointer* pc, pointer* quads, unsigned level) {
    (void)frame;
    (void)subframe;
    pointer argument = *sp;
    uint32_t n = argument.data_pointer ? argument.elements : 0;
    if (n == 0) return sp;  // no element: no run, the argument stays

    pointer* E = sp;
    data* cells = argument.data_pointer;
    const int32_t holders = blockcount(cells);
    // The argument is built over only where a failing run leaves nothing of
    // its cell; a shared array lends its nested elements.
    reading how = reading::copying;
    if (holders == 1 && !survivesjump(currentlevel())) how = reading::moving;
    else if (holders > 1 && argument.rank > SCALAR && keepsoutsidevalues(function)) how = reading::lending;
    const bool reuse = how == reading::moving;
    const bool plain = cellsownnothing(&argument);
    uint32_t Has = 0;
    int16_t depth = argument.element.depth;
    data* result = nullptr;
    uint32_t done = 0;
    uint32_t lent = 0;    // lending: the cells below have lent what they hold to the runs
    bool allplain = true;  // every result so far a scalar whose cell owns nothing
    bool placed = false;  // E holds this element's value or its run's result, ours to release
    try {
        // Every cell of a new block is written: a stored result, or a plain
        // cell where a failure leaves none.
        result = reuse ? cells : static_cast<data*>(getblockraw(size_t(n) * sizeof(data)));
        if (reuse) markplain(cells, false);  // a run's result may own what no element did (a name)
        functionrun runs(function, variables, quads, level, pc);
        for (; done < n; ++done) {
            placeelement(E, cells + done, plain, how, pc);
            placed = true;
            lent = done + 1;
            if (reuse) plaincells(cells, done, 1);  // its contents now belong to E
            placed = false;                          // the run owns E's value now
            pointer* top = runs.runon(E);
            placed = true;
            // Values under the topmost stay on the stack below the result.
            E = top;
            checkstorable(E, pc);
            allplain = allplain && E->rank == SCALAR && cellsownnothing(E);
            storerunresult(result + done, E, Has, depth);
            placed = false;
        }
    } catch (const ErrorJump&) {
        // The partial result goes, and with it what the runs left below E.
        // Nothing here may fail: storage may still be refused. The argument
        // is back in its cell when its cells were only read or lent; built
        // over, it goes, and its cell is an empty vector that needs no storage.
        abandonruns(sp, E, placed);
        if (result) {
            if (!reuse) plaincells(result, done, n - done);
            dropresults(result, n);
        }
        // A lending walk's copy takes again what its cells below lent, so
        // that it is whole as it came; the others hold all of it still.
        if (how == reading::lending) {
            assert(blockcount(cells) > 1);
            retakenested(cells, lent);
        }
        if (reuse) {
            releaseblock(argument.shape_pointer);
            permanentemptyvector(sp);
        } else {
            *sp = argument;
        }
        throw;
    }
    if (how == reading::lending) {
        assert(blockcount(cells) > 1);
        releaseblock(cells);  // the copy's hold; what its cells hold was lent to the runs
    } else if (!reuse) {
        // The hold on the argument's cells goes; its shape block is the result's.
        pointer original = argument;
        original.shape_pointer = nullptr;
        dereferencepoint(&original);
    }

    markplain(result, allplain);
    finishresult(E, argument, result, Has, depth, n);
    return E;
}

/* The instruction. */

pointer* each(level_state* running, pointer* pc) {
    pointer* top = running->sp;
    if (top->rank != FUNCTION) {
        exception(990, &running->sp, pc);
        return nullptr;
    }
    int arguments = top->element.function.arguments;
    if (arguments != 1 && arguments != 2) {
        exception(989, &running->sp, pc);
        return nullptr;
    }
    if (!top->data_pointer || top->elements < 1) {
        exception(991, &running->sp, pc);
        return nullptr;
    }
    if (arguments == 1 && top[-1].rank < 0) {  // only data values have elements
        exception(994, &running->sp, pc);
        return nullptr;
    }
    pointer function = *top;
    running->sp = top - 1;
    if (arguments == 2) {  // no dyadic EACH: the two arguments stay as they are
        dropreference(&function);
        return running->sp;
    }
    pointer* result;
    try {
        result = monadiceach(&function, running->variables, running->frame, running->subframe, running->sp, pc,
                             running->quads, running->level + 1);
    } catch (const ErrorJump&) {
        dropreference(&function);
        throw;
    }
    dropreference(&function);
    return result;
}
