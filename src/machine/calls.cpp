// calls.cpp: calls of user functions, the stack words, assignment,
// names and contexts.
//
// A call leaves the arguments where the caller pushed them, slots the declared
// locals in below them and opens the callee's level on the machine's stack of
// levels. When the callee ends, `closelevel` releases its locals and moves its
// results down over them, and `resumecaller` finishes the calling instruction.
//
//   before:   ... caller's cells | a1 ... an | f
//   callee:   ... caller's cells | L1 ... Lm | a1 ... an | what it pushes
//                                  ^frame      ^subframe
//   after:    ... caller's cells | results
//
// A neadic function without locals runs on its caller's own frame (`shared`):
// it sees, consumes and extends the caller's operands, and its end moves
// nothing. Every check is made before anything is moved, so a refused call
// leaves the stack as it was, but for the function value it consumed. No
// room for a call above level 0 (806) abandons the program (stackfull).
#include <cstdlib>
#include <cstring>

#include "core/globals.h"
#include "core/tokens.h"
#include "machine/levels.h"
#include "report/exception.h"
#include "storage/compact.h"
#include "storage/references.h"
#include "storage/rings.h"
#include "storage/symtab.h"

/* Scopes. Every push a level makes on its chain is counted and undone when
 * the level ends, so that the records of private tables do not outlive it. */

static void pushscope(level_state* running, symbols* table) {
    symtabs* chain = running->variables;
    symtabs* pushed = pushtable(chain, table);
    // Pushing the table that is already on top of a permanent record changes nothing.
    if (pushed != chain || pushed->refcounter > 0) ++running->pushes;
    running->variables = pushed;
}

/* Calls. */

cell_outcomes callfunction(level_state* running, pointer* pc, unsigned char form) {
    bool dipping = form == DIPFORM;
    pointer* top = running->sp;
    pointer function = *top;
    pointer* code = reinterpret_cast<pointer*>(function.data_pointer);
    pointer* below = top - (dipping ? 2 : 1);  // the top without the function (and DIP's value)
    long available = static_cast<long>(below - running->subframe) + 1;
    long arguments = function.element.function.arguments;
    long locals = function.element.function.locals;
    bool neadic = arguments < 0;
    // A neadic function with locals takes all its caller's operands, with the
    // locals slotted in below them; without, it runs on its caller's frame.
    if (neadic && locals > 0) arguments = available > 0 ? available : 0;
    const bool shared = neadic && locals == 0;

    int refusal = 0;
    if (!code || function.elements < 1)
        refusal = 991;
    else if (!shared && arguments > available)
        refusal = 800;
    else if (locals > 0 && below + locals > stacktop + 1)
        refusal = 806;
    else if (depth >= MAXLEVELS)
        refusal = 806;
    if (refusal) [[unlikely]] {
        // A call consumes its function value; DIP leaves both its operands.
        if (!dipping) {
            --running->sp;
            dropreference(&function);
        }
        if (refusal == 806) return stackfull(running, pc);
        exception(refusal, &running->sp, pc);
        return FAILED;
    }

    if (!dipping) {
        symbols* table = code[function.elements - 1].Named_Union.ConText;
        if (table) pushscope(running, table);
    }

    pointer* first = below - arguments + 1;
    // A jump out of a call from level 0 puts back the arguments and DIP's
    // value; a function on its caller's frame may take any of the caller's
    // operands, and all of them come back.
    if (running->level == 0) [[unlikely]]
        holdoperands(running, shared ? running->subframe : first, dipping ? below + 1 : below);
    pointer* frame;
    pointer* subframe;
    pointer* calleetop;
    if (locals > 0) {
        frame = first;
        subframe = first + locals;
        calleetop = subframe + arguments - 1;
    } else if (shared) {
        frame = running->frame;
        subframe = running->subframe;
        calleetop = below;
    } else {
        frame = subframe = first;
        calleetop = below;
    }
    level_state* callee = openlevel(code + 1, running->variables, frame, subframe, calleetop, running->quads,
                                    running->level + 1, dipping ? DIPPED : CALLED);
    callee->shared = shared;
    callee->function = function;
    callee->held = dipping ? *(top - 1) : pointer{};

    if (locals > 0) {
        std::memmove(first + locals, first, size_t(arguments) * sizeof(pointer));
        for (pointer* local = first; local < subframe; ++local) {
            *local = pointer{};
            local->rank = VARIABLE;  // unset: type_details 0, nothing to release
        }
    }
    // The callee owns the cells from its frame up; a shared one hands its top back.
    running->sp = shared ? below : first - 1;
    return ENTERED;
}

cell_outcomes resumecaller(level_state* caller, level_state* callee) {
    if (opstime) {
        caller->starttime += duration;
        caller->ops = operations;
    }
    dropreference(&callee->function);
    callee->function = pointer{};
    if (callee->kind == DIPPED) {
        pointer held = callee->held;
        callee->held = pointer{};
        if (caller->sp > stacktop) [[unlikely]] {
            // No room for the value set aside: at level 0 the arguments and
            // the value come back as they were; above it the program goes.
            dropreference(&held);
            if (caller->level > 0) return stackfull(caller, caller->pc);
            return refuseheld(caller, caller->pc, 806);
        }
        *++caller->sp = held;
        caller->ops = operations;
    }
    releaseoperands(caller);
    return FINISHED;
}

cell_outcomes yieldto(level_state* running, pointer* pc) {
    if (running->sp->rank != FUNCTION) {
        exception(950, &running->sp, pc);
        return FAILED;
    }
    if (running->ifyesno) restorecell(running, pc);
    return callfunction(running, pc, CALLFORM);
}

cell_outcomes yield(level_state* running, pointer* pc) {
    if (running->ifyesno) restorecell(running, pc);
    pc = running->pc;  // the stored cell, also when a modifier governs this YIELD
    pointer* top = running->sp;
    if (operandsof(running) < 1 || top->rank != FUNCTION || !top->data_pointer) return ENDED;
    // The function on top gets a code block of its own, with the state of
    // this level hung on its header copy.
    long cells = static_cast<long>(top - running->frame) + 1;
    data* saved = static_cast<data*>(getblock((size_t(cells) + 1) * sizeof(data)));
    continuation& state = saved[0].Continuation;
    state.type = YIELD;
    state.stack = running->frame;
    state.pc = pc;
    state.sppoint = static_cast<uint32_t>(cells - 1);
    state.pcpoint = static_cast<uint32_t>(pc - running->instructions);
    state.subframepoint = state.framepoint = static_cast<uint32_t>(running->subframe - running->frame);
    std::memcpy(saved + 1, running->frame, size_t(cells) * sizeof(pointer));
    data* copy;
    try {
        copy = copyfun(top);
    } catch (...) {
        freeblock(saved);
        throw;
    }
    reinterpret_cast<pointer*>(copy)->Named_Union.ConTinue = &state;
    pointer old{};
    old.rank = FUNCTION;
    old.data_pointer = top->data_pointer;
    top->data_pointer = copy;
    dereferencefun(&old);
    return ENDED;
}

/* Stack words: they move whole descriptors within the level's operands. */

void clearlevel(level_state* running) {
    while (running->sp >= running->subframe) dropreference(running->sp--);
}

void discardtop(level_state* running) { dropreference(running->sp--); }

void righttop(level_state* running) {
    pointer* top = running->sp;
    dropreference(top - 1);
    top[-1] = top[0];
    running->sp = top - 1;
}

void swaptop(level_state* running) {
    pointer* top = running->sp;
    pointer below = top[-1];
    top[-1] = top[0];
    top[0] = below;
}

cell_outcomes duplicatetop(level_state* running, pointer* pc) {
    if (running->sp > stacktop) return stackfull(running, pc);
    pointer* top = running->sp;
    top[1] = top[0];
    running->sp = top + 1;
    takereference(running->sp);
    return FINISHED;
}

// DIP runs the function on top below the value under it, and puts that value
// back on top afterwards. The function's private table is not pushed.
cell_outcomes dip(level_state* running, pointer* pc) {
    if (running->sp->rank != FUNCTION) {
        exception(995, &running->sp, pc);
        return FAILED;
    }
    return callfunction(running, pc, DIPFORM);
}

/* Assignment. The address on top names the target: a symbol's value cell, or
 * a local's stack cell. The old content is released after the new one is in
 * place, so that storing a value into the cell it came from is safe. */

// The operations read #IO and #CT as the number in the first cell of their
// value: a system variable takes only a value that has one.
static bool systemvariable(const pointer* target) {
    for (unsigned context = 0; context < MAXCONTEXTS; ++context)
        if (target == &quads[context][QUADIO] || target == &quads[context][QUADCT]) return true;
    return false;
}

static bool plainnumber(const pointer* value) {
    if (value->rank < 0 || !value->data_pointer || !value->elements || (value->type_details & STRUCTURED))
        return false;
    uint32_t type = value->data_pointer->head.type;
    return type == INTEGER || type == REAL;
}

cell_outcomes assign(level_state* running, pointer* pc, bool keep) {
    pointer* address = running->sp;
    pointer* target = address->rank == ADDRESS ? reinterpret_cast<pointer*>(address->data_pointer) : nullptr;
    if (!target) {
        exception(55, &running->sp, pc);
        return FAILED;
    }
    pointer* value = address - 1;
    if (systemvariable(target) && !plainnumber(value)) [[unlikely]] {
        exception(133, &running->sp, pc);
        return FAILED;
    }
    // The address of a local points into its frame, which a name's value
    // cell outlives: only another stack cell may hold it (ENCLOSE and RESULT
    // refuse it too).
    if (value->rank == ADDRESS && (value->type_details & ISLOCAL) && !(address->type_details & ISLOCAL)) [[unlikely]] {
        exception(994, &running->sp, pc);
        return FAILED;
    }
    if (keep) takereference(value);  // held by the stack and by the target
    pointer old = *target;
    *target = *value;
    if (!(address->type_details & ISLOCAL))
        watchring(target, reinterpret_cast<const char*>(address->shape_pointer));
    dropreference(&old);
    dropreference(address);  // the hold the address took when it was pushed
    running->sp = keep ? value : value - 1;
    return FINISHED;
}

// FORGET: the name on top (an address or a string) loses its symbol.
void forgetname(level_state* running) {
    pointer* top = running->sp;
    char* name;
    if (top->rank == ADDRESS)
        name = top->shape_pointer ? stringdup(reinterpret_cast<const char*>(top->shape_pointer)) : nullptr;
    else
        name = TOAddr(*top, 0);
    dropreference(top);
    running->sp = top - 1;
    if (!name) return;  // the address of a local names no symbol
    symbols* symbol = meaning(running->variables, name);
    if (symbol->name != name) releaseblock(name);
    if (inavltable(symbol))
        forgetbin(symbol);
    else
        forgethash(symbol);
}

void wipe(level_state* running) {
    symbols* table = running->variables->symbol_table;
    if (isbintab(table))
        binwipe(table);
    else
        hashwipe(table);
}

// A new table of CONTEXT is held by the scope pushed over it, and by the code
// cells that resolve names in it: the last of them gives it back.
static void pushnewscope(level_state* running, symbols* table) {
    try {
        pushscope(running, table);
    } catch (...) {
        releasetable(table);
        throw;
    }
    releasetable(table);
}

cell_outcomes context(level_state* running, pointer* pc) {
    switch (pc->element.operator_.adverb) {
    case BASIC:
        pushscope(running, running->variables->basic_table);
        break;
    case SMALL:
        pushnewscope(running, makebintab());
        break;
    case LARGE:
        pushnewscope(running, makehashtab());
        break;
    case PREVIOUS:
        // Back to the scope below, for the scopes this level pushed itself.
        if (running->pushes && running->variables->symbol_table != running->variables->basic_table) {
            running->variables = poptable(running->variables);
            --running->pushes;
        }
        break;
    default:
        if (operandsof(running) < 1) {
            exception(800, &running->sp, pc);
            return FAILED;
        }
        break;
    }
    return FINISHED;
}
