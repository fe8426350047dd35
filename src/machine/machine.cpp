// machine.cpp: the virtual machine: the loop over cells, the pushes of data
// and names, the operand check and the dispatch of every instruction.
//
// The loop runs the innermost level of the machine's stack of levels. A data
// cell pushes a copy of its descriptor, a name cell the value bound to its
// name, an address cell itself; an instruction cell is checked for operands by
// its class and then called as its row of the table of operations says
// (core/operationtable.h): an operation in its calling form, or the machine's own work
// in the one switch of `machineword`, whose cases call the handlers of
// calls.cpp and toplevel.cpp. A handler tells the
// loop how the cell ended (`cell_outcomes`); a level that ends hands its top
// to the level below, which then finishes the instruction that called it.
#include "machine/levels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/tokens.h"
#include "machine/timing.h"
#include "number/elements.h"
#include "report/exception.h"
#include "report/system.h"
#include "storage/references.h"
#include "storage/rings.h"
#include "storage/symtab.h"

t_per_op InstructionTiming[NUMBER_OF_TOKENS];


/* The stack of levels. A record is made the first time its depth is reached
 * and kept for reuse, together with its private areas. */
level_state* levels[MAXLEVELS];
unsigned depth;
unsigned nesting;

level_state* currentlevel() { return depth ? levels[depth - 1] : nullptr; }

// A nested run needs a level of its own as well as a call of `machine`: a
// run of a function with locals that is refused must be refused before its
// locals are slotted in.
bool cannest() { return nesting < MAXNESTING && depth < MAXLEVELS; }

level_state* openlevel(pointer* code, symtabs* chain, pointer* frame, pointer* subframe,
                       pointer* top, pointer* quads, unsigned level, unsigned char kind) {
    if (depth >= MAXLEVELS) [[unlikely]]
        return nullptr;
    level_state*& slot = levels[depth];
    if (!slot) [[unlikely]] {
        slot = static_cast<level_state*>(std::calloc(1, sizeof(level_state)));
        if (!slot) exceptionjump(27);
    }
    level_state* running = slot;
    ++depth;
    startlevel(running, code, chain, frame, subframe, top, quads, level, kind);
    return running;
}

void startlevel(level_state* running, pointer* code, symtabs* chain, pointer* frame, pointer* subframe,
                pointer* top, pointer* quads, unsigned level, unsigned char kind) {
    running->pc = code - 1;
    running->sp = top;
    running->frame = frame;
    running->subframe = subframe;
    running->instructions = code;
    running->variables = chain;
    running->quads = quads;
    running->level = level;
    running->pushes = 0;
    running->truth = -1;
    running->ifyesno = 0;
    running->trace = 0;
    running->step = 0;
    running->watched = 0;
    running->shared = 0;
    running->keepsframe = 0;
    running->kind = kind;
    running->keptcount = 0;
    if (opstime) tval = wallclock();
    running->durtime = tval;
    running->starttime = tval;
    running->ops = operations;
}

// A level abandoned by a jump: the cell its modifier rewrote is put back, the
// scopes it pushed are popped, and the function value it ran and the value
// DIP set aside go.
static void abandonlevel(level_state* level) {
    if (level->ifyesno) restorecell(level, level->pc);
    while (level->pushes) {
        level->variables = poptable(level->variables);
        --level->pushes;
    }
    if (level->kind != NESTEDRUN) {
        dropreference(&level->function);
        level->function = pointer{};
    }
    if (level->kind == DIPPED) {
        dropreference(&level->held);
        level->held = pointer{};
    }
}

void takedownlevels(unsigned bottom, pointer* keep, unsigned leftdepth, unsigned leftnesting) {
    pointer* abandoned = depth > bottom ? levels[depth - 1]->sp : keep;
    for (unsigned i = depth; i-- > bottom;) abandonlevel(levels[i]);
    for (; abandoned > keep; --abandoned) dropreference(abandoned);
    depth = leftdepth;
    nesting = leftnesting;
}

void holdoperands(level_state* running, pointer* first, pointer* last) {
    if (running->level != 0 || last < first || running->keptcount) return;
    const unsigned count = static_cast<unsigned>(last - first) + 1;
    if (count > running->keptroom) {
        auto* room = static_cast<pointer*>(std::realloc(running->kept, size_t(count) * sizeof(pointer)));
        if (!room) exceptionjump(27);
        running->kept = room;
        running->keptroom = count;
    }
    running->keptfrom = first;
    for (unsigned k = 0; k < count; ++k) {
        running->kept[k] = first[k];
        takereference(&running->kept[k]);
        running->keptcount = k + 1;
    }
}

bool survivesjump(const level_state* running) {
    unsigned i = depth;
    while (i > 0 && levels[i - 1] != running) --i;
    for (; i > 0; --i) {  // running, then the levels whose frames it runs on
        const level_state* level = levels[i - 1];
        if (level->level == 0) return true;
        if (!level->shared) return false;
    }
    return true;
}

void dropheld(level_state* running) {
    while (running->keptcount) dropreference(&running->kept[--running->keptcount]);
}

pointer* restoreoperands(level_state* running, pointer* top) {
    const unsigned count = running->keptcount;
    if (!count) return top;
    for (; top >= running->keptfrom; --top) dropreference(top);
    std::memcpy(static_cast<void*>(top + 1), running->kept, size_t(count) * sizeof(pointer));
    running->keptcount = 0;
    return top + count;
}

cell_outcomes refuseheld(level_state* running, pointer* pc, int number) {
    // Should the report jump (an interrupt), the recovery puts the operands
    // back itself.
    exception(number, &running->sp, pc);
    restoreheld(running);
    return FAILED;
}

void restoreheld(level_state* running) { running->sp = restoreoperands(running, running->sp); }

cell_outcomes stackfull(level_state* running, pointer* pc) {
    if (running->level > 0) exceptionthrow(806, &running->sp, pc);
    exception(806, &running->sp, pc);
    return FAILED;
}

pointer* privatearea(level_state* level, unsigned which) {
    if (!level->areas) {
        level->areas = static_cast<pointer*>(std::calloc(size_t(PRIVATEAREAS) * MAXINSTRUCTIONS, sizeof(pointer)));
        if (!level->areas) exceptionjump(27);
    }
    return level->areas + size_t(which) * MAXINSTRUCTIONS;
}

void releaseprogram(pointer* area) {
    // A program area is released cell by cell up to its end cell; a function
    // definition standing first would make the walk release only that function.
    pointer* cell = area;
    while (cell->type_details != END && cell->rank == FUNCTION) dereferencefun(cell++);
    if (cell->type_details != END) dereferencefun(cell);
    area[0] = pointer{};
}

void endprogram(pointer* area) {
    releaseprogram(area);
    collectrings();
}

// Pushing a data cell: a flat value, one without nested cells, octonions or
// a name of its own, only needs a count on its two blocks.
// The marks of a conditional cell (CONDITIONAL, YES) govern the cell, not the
// value it pushes: a copy on the stack is a value as any other, which
// displays, is stored and is saved without them.
static inline void dropconditionmarks(pointer* to) { to->type_details &= ~uint32_t(CONDITIONAL | YES); }

static inline void pushdata(pointer* to, const pointer* cell) {
    *to = *cell;
    dropconditionmarks(to);
    uint32_t flags = to->type_details;
    if (!(flags & (STRUCTURED | HASOCTONION)) &&
        (to->rank > 0 || !to->data_pointer || !(to->data_pointer->head.subdetail & NAMED))) [[likely]] {
        holdblock(to->shape_pointer);
        holdblock(to->data_pointer);
    } else {
        referencepoint(to);
    }
}

/* Names at run time. A name cell caches the value cell it found and the table
 * it was resolved under; run under another table it is looked up again
 * through the chain. */

static inline pointer* valuecell(const pointer* cell) { return reinterpret_cast<pointer*>(cell->data_pointer); }

// Records a binding found under the level's current table. The cell holds a
// count on the table it names and on the value cell it caches, each given
// back when it names another one.
static void bindcell(pointer* cell, symbols* table, symbols* symbol) {
    if (cell->Named_Union.ConText != table) {
        holdblock(table);
        symbols* old = cell->Named_Union.ConText;
        cell->Named_Union.ConText = table;
        releasetable(old);
    }
    data* value = reinterpret_cast<data*>(symbol->address);
    holdblock(value);
    releaseblock(cell->data_pointer);
    cell->data_pointer = value;
}

// The symbol a name has in the chain. The system variables are in no table:
// their fixed symbols stand for them wherever they are looked up.
static symbols* findname(symtabs* chain, const char* name) {
    symbols* symbol = checkmeaning(chain, name);
    if (!symbol && name[0] == '#') [[unlikely]] {
        symbols* fixed = std::strcmp(name, "#IO") == 0   ? &fixedsyms[QUADIO]
                         : std::strcmp(name, "#CT") == 0 ? &fixedsyms[QUADCT]
                                                         : nullptr;
        if (fixed && fixed->address) symbol = fixed;
    }
    return symbol;
}

// The value cell of a VARIABLE cell, or null when the name has no meaning
// here. Called when the cell was resolved under another table, is unbound, or
// is bound to a value cell without a value: a name that was forgotten and
// made anew has a value cell of its own.
[[gnu::noinline]] static pointer* lookupvariable(level_state* running, pointer* cell) {
    symtabs* chain = running->variables;
    const char* name = reinterpret_cast<const char*>(cell->shape_pointer);
    if (!name) return nullptr;
    symbols* symbol = findname(chain, name);
    if (!symbol) {
        releaseblock(cell->data_pointer);
        cell->data_pointer = nullptr;
        return nullptr;
    }
    if (cell->Named_Union.ConText != chain->symbol_table || cell->data_pointer)
        bindcell(cell, chain->symbol_table, symbol);
    // An unbound cell under its own table stays unbound: it is looked up each time.
    return symbol->address;
}

symbols* addresssymbol(symtabs* chain, const char* name, uint16_t kind) {
    symbols* symbol = findname(chain, name);
    if (symbol) return symbol;
    symbols* table = (kind == SAIL || kind == SLIL) ? chain->symbol_table : chain->basic_table;
    char* copy = stringdup(name);
    if (isbintab(table)) return bintab(table, copy);
    symbol = hashtab(table, copy);
    if (symbol->name != copy) releaseblock(copy);
    return symbol;
}

// Binds an ADDRESS cell through addresssymbol.
[[gnu::noinline]] static void bindaddress(level_state* running, pointer* cell) {
    const char* name = reinterpret_cast<const char*>(cell->shape_pointer);
    if (!name) return;
    bindcell(cell, running->variables->symbol_table, addresssymbol(running->variables, name, cell->element.adverb));
}

/* The checks of the cell kinds. */

// The conditional gate of a cell marked CONDITIONAL: runs it (RUNCELL, a value
// beyond the outcomes), skips it (FINISHED), or refuses it when no CHECK has
// run at this level (FAILED).
constexpr cell_outcomes RUNCELL = static_cast<cell_outcomes>(255);

[[gnu::noinline]] static cell_outcomes gate(level_state* running, pointer* cell) {
    bool yes = cell->type_details & YES;
    if (running->truth < 0) {
        exception(yes ? 147 : 148, &running->sp, cell);
        return FAILED;
    }
    if (yes ? running->truth == 0 : running->truth == 1) return FINISHED;
    return RUNCELL;
}

[[gnu::noinline]] static cell_outcomes fail(level_state* running, pointer* cell, int number) {
    exception(number, &running->sp, cell);
    return FAILED;
}

// The stack cell of numbered local n, or null after refusing a number that
// lies outside the level's locals.
static pointer* localcell(level_state* running, pointer* cell) {
    long locals = running->subframe - running->frame;
    long n = cell->data_pointer ? cell->data_pointer->Integer.number : -1;
    if (locals <= 0) [[unlikely]] {
        exception(151, &running->sp, cell);
        return nullptr;
    }
    if (n < 0 || n >= locals) [[unlikely]] {
        exception(n < 0 ? 150 : 152, &running->sp, cell);
        return nullptr;
    }
    return running->frame + n;
}

// Operands needed by each class; the special classes and Modifier are not checked.
static constexpr unsigned char classneeds[Modifier + 1] = {
    0, 0,           // Neadic_control, Neadic_special
    0, 0, 0,        // Niladic, Niladic_control, Niladic_special
    1, 1, 1, 0,     // Monadic_scalar, _non_scalar, _control, _special
    2, 2, 2, 0,     // Dyadic_scalar, _non_scalar, _control, _special
    0, 3, 3, 0,     // Triadic_scalar, _non_scalar, _control, _special
    0,              // Modifier
};

static constexpr unsigned char tokenneeds[NUMBER_OF_TOKENS] = {
#define QUENTH_TOKEN_NEEDS(name, number, instruction, code, operand_class) classneeds[operand_class],
    QUENTH_TOKENS(QUENTH_TOKEN_NEEDS)
#undef QUENTH_TOKEN_NEEDS
};

/* Instructions. */

// Whether the level holds needs operands: operandsof without its division.
static inline bool hasoperands(const level_state* running, unsigned needs) {
    const ptrdiff_t held =
        reinterpret_cast<const char*>(running->sp + 1) - reinterpret_cast<const char*>(running->subframe);
    return held >= static_cast<ptrdiff_t>(needs * sizeof(pointer));
}

// The machine's own words: control, stack words, calls and names.
static cell_outcomes machineword(level_state* running, pointer* pc, uint16_t verb) {
    switch (verb) {
    case POSITION:
        return fail(running, pc, 994);

    // Stack words.
    case CLEAR:
        clearlevel(running);
        return FINISHED;
    case DISCARD:
        if (operandsof(running) >= 1) discardtop(running);
        return FINISHED;
    case RIGHT:
        if (operandsof(running) >= 2) righttop(running);
        return FINISHED;
    case SWAP:
        if (operandsof(running) >= 2) swaptop(running);
        return FINISHED;
    case DUPLICATE:
        return duplicatetop(running, pc);
    case DIP:
    case DEEP:
        return dip(running, pc);

    // Names and contexts.
    case ASSIGN:
        return assign(running, pc, true);
    case SET:
        return assign(running, pc, false);
    case FORGET:
        forgetname(running);
        return FINISHED;
    case WIPE:
        wipe(running);
        return FINISHED;
    case CONTEXT:
        return context(running, pc);

    // Calls and returns.
    case FUNCTIONEND:
    case RETURN:
        return ENDED;
    case YIELD:
        return yield(running, pc);
    case YIELDTO:
        return yieldto(running, pc);

    // Tracing, stepping, comments and the end of the interpreter.
    case TRACE:
    case STEP:
    case RUN:
        return switchwatch(running, pc);
    case NOOP:
        // A comment is not counted; a label or the word NOOP is.
        if (pc->shape_pointer && reinterpret_cast<const char*>(pc->shape_pointer)[0] == '"') {
            operators -= 1;
            return CONTINUED;
        }
        return FINISHED;
    case ENDPROCESS:
        return endprocessing(running, pc);

    default:  // a row of the table says `machine` and this switch has no case for it
        return fail(running, pc, 993);
    }
}

// An OPERATOR cell: the operand check by class, then the call its row of the
// table of operations gives.
static cell_outcomes instruction(level_state* running, pointer* pc) {
    uint16_t verb = pc->element.operator_.verb;
    if (opstime) [[unlikely]] {
        running->starttime = tval;
        running->ops = operations;
    }
    if (verb >= NUMBER_OF_TOKENS) [[unlikely]]
        return fail(running, pc, 993);
    if (!hasoperands(running, tokenneeds[verb])) [[unlikely]]
        return fail(running, pc, 800);
    const operationentry& operation = operationtable[verb];
    pointer* top = running->sp;
    // A dyadic scalar function is not called with an empty operand.
    if (operation.emptyshortcut) {
        switch (emptyoperand(top[-1], top[0])) {
        case emptyside::right:
            discardtop(running);
            return FINISHED;
        case emptyside::left:
            righttop(running);
            return FINISHED;
        case emptyside::neither:
            break;
        }
    }
    switch (operation.form) {
    case callingform::inplace:
        operation.inplace(top, pc, running->quads);
        return FINISHED;
    case callingform::byaddress:
        operation.byaddress(&running->sp, pc, running->quads);
        return FINISHED;
    case callingform::twodescriptors:
        // The operation consumes the top when it succeeds; the machine counts its elements.
        if (operation.descriptors(top - 1, top, pc) == refusal::reported) return FAILED;
        running->sp = top - 1;
        operations += static_cast<double>(running->sp->elements);
        return FINISHED;
    case callingform::refusing:
        return outcomeof(operation.refusing(&running->sp, pc, running->quads));
    case callingform::reentrant: {
        pointer* newtop = operation.reentrant(running, pc);
        if (!newtop) return FAILED;
        running->sp = newtop;
        return FINISHED;
    }
    case callingform::withstate:
        return operation.withstate(running, pc);
    case callingform::machine:
        return machineword(running, pc, verb);
    case callingform::unbuilt:
        break;
    }
    // Not built (yet): the operands stay.
    return fail(running, pc, 993);
}

/* The cells that are not instructions or data. Each has passed the gate and
 * the push check of the loop. */

static cell_outcomes pushvariable(level_state* running, pointer* pc) {
    pointer* value = valuecell(pc);
    if (pc->Named_Union.ConText != running->variables->symbol_table || !value || value->type_details == END)
        [[unlikely]] value = lookupvariable(running, pc);
    if (!value || value->type_details == END) [[unlikely]]
        return fail(running, pc, 23);
    pointer* to = ++running->sp;
    *to = *value;
    takereference(to);
    if (to->rank == FUNCTION && to->data_pointer) {
        // A function runs at once when its code says it is an operator.
        to->type_details = reinterpret_cast<pointer*>(to->data_pointer)->type_details;
        if (to->type_details & ISOPERATOR) return callfunction(running, pc, CALLFORM);
    }
    return FINISHED;
}

static cell_outcomes pushaddress(level_state* running, pointer* pc) {
    if (pc->Named_Union.ConText != running->variables->symbol_table || !pc->data_pointer ||
        valuecell(pc)->type_details == END) [[unlikely]]
        bindaddress(running, pc);
    if (!pc->data_pointer) [[unlikely]]
        return fail(running, pc, 23);
    *++running->sp = *pc;
    dropconditionmarks(running->sp);
    takereference(running->sp);
    return FINISHED;
}

static cell_outcomes pushlocal(level_state* running, pointer* pc) {
    pointer* local = localcell(running, pc);
    if (!local) return FAILED;
    if (pc->rank == LOCAL_VARIABLE) {
        if (local->rank == VARIABLE)  // no value has been stored in it yet
            return fail(running, pc, 23);
        *++running->sp = *local;
        takereference(running->sp);
        return FINISHED;
    }
    pointer* to = ++running->sp;
    *to = pointer{};
    to->rank = ADDRESS;
    to->type_details = ISLOCAL | ISADDRESS;
    to->elements = 1;
    to->data_pointer = reinterpret_cast<data*>(local);
    return FINISHED;
}

static cell_outcomes runnamecell(level_state* running, pointer* pc) {
    switch (pc->rank) {
    case VARIABLE:
        return pushvariable(running, pc);
    case ADDRESS:
        return pushaddress(running, pc);
    case FUNCTION:
        *++running->sp = *pc;
        dropconditionmarks(running->sp);
        takereference(running->sp);
        if (pc->type_details & ISOPERATOR) return callfunction(running, pc, CALLFORM);
        return FINISHED;
    case LOCAL_VARIABLE:
    case LOCAL_ADDRESS:
        return pushlocal(running, pc);
    case LABEL: {
        pointer* value = valuecell(pc);
        if (!value || value->type_details == END) return fail(running, pc, 23);
        if (running->sp > stacktop) [[unlikely]]
            return stackfull(running, pc);
        *++running->sp = *value;
        takereference(running->sp);
        return FINISHED;
    }
    case UNUSED:
        std::fputs(" Unused type:", stderr);
        return FAILED;
    default:  // INVALID, and any rank that names no kind of cell
        std::fputs(" Unusable symbol:", stderr);
        return FAILED;
    }
}

// The kinds of cell that push: data cells (rank 0 and up) and these. A label
// looks its value up before it checks for room.
static constexpr bool pushes(int32_t rank) {
    return rank >= 0 || rank == VARIABLE || rank == ADDRESS || rank == FUNCTION || rank == LOCAL_VARIABLE ||
           rank == LOCAL_ADDRESS;
}

/* The loop. */

// What follows a cell that finished, in the loop and when a call it made
// returns: its instruction's time (-i), and the cell a modifier rewrote put
// back.
[[gnu::always_inline]] static inline void cellfinished(level_state* running, pointer* pc) {
    if (opstime) [[unlikely]] {
        if (pc->rank == OPERATOR)
            timeinstruction(running, pc);
        else
            tval = wallclock();
    }
    if (running->ifyesno) [[unlikely]]
        restorecell(running, pc);
}

pointer* execute(level_state* base, bool* failed) {
    level_state* running = base;
    cell_outcomes outcome;
    for (;;) {
        pollinterrupt();
        pointer* pc = ++running->pc;
        if (pc->type_details == END) [[unlikely]] {
            outcome = ENDED;
            goto leave;
        }
    governed:  // a governed instruction comes back here, from the level's copy of its cell
        if (running->watched | Watching) [[unlikely]]
            traceorstep(running, pc);
        operators += 1;

        if (pc->rank == OPERATOR) {
            outcome = instruction(running, pc);
        } else {
            // What every other kind shares: the gate of a conditional cell
            // (not for a function written in the program) and the push check.
            const int32_t rank = pc->rank;
            if ((pc->type_details & CONDITIONAL) && rank != FUNCTION) [[unlikely]]
                if ((outcome = gate(running, pc)) != RUNCELL) goto after;
            if (pushes(rank) && running->sp > stacktop) [[unlikely]] {
                outcome = stackfull(running, pc);
            } else if (rank >= 0) [[likely]] {
                pushdata(++running->sp, pc);
                if (opstime) [[unlikely]]
                    tval = wallclock();
                continue;
            } else {
                outcome = runnamecell(running, pc);
            }
        }

    after:
        switch (outcome) {
        case FINISHED:
            cellfinished(running, pc);
            continue;
        case CONTINUED:
            running->ifyesno = 0;
            continue;
        case GOVERNED:  // a modifier cell lets the instruction it governs run
            pc = &running->governed;
            goto governed;
        case ENTERED:
            running = levels[depth - 1];
            continue;
        default:  // FAILED, ENDED
            break;
        }

    leave:
        // Level `running` ends. Its caller takes the top and finishes the instruction
        // that called it, which may itself fail and end the caller in turn.
        for (;;) {
            if (running->ifyesno) restorecell(running, running->pc);
            pointer* top = closelevel(running);
            if (running == base) {
                running->sp = top;
                *failed = outcome == FAILED;
                return top;
            }
            level_state* callee = running;
            running = levels[--depth - 1];
            running->sp = top;
            outcome = resumecaller(running, callee);
            if (outcome != FAILED) break;
        }
        cellfinished(running, running->ifyesno ? &running->governed : running->pc);
    }
}

pointer* closelevel(level_state* running) {
    pointer* top = running->sp;
    if (!running->shared && !running->keepsframe && running->frame < running->subframe) {
        // The locals go; the results move down into their place.
        for (pointer* local = running->frame; local < running->subframe; ++local) dropreference(local);
        long results = static_cast<long>(top - running->subframe) + 1;
        if (results < 0) results = 0;
        if (results) std::memmove(running->frame, running->subframe, size_t(results) * sizeof(pointer));
        top = running->frame + results - 1;
    }
    while (running->pushes) {
        running->variables = poptable(running->variables);
        --running->pushes;
    }
    if (running->level > 0 && opstime) duration = wallclock() - running->durtime;
    return top;
}

pointer* machine(pointer* instructions, symtabs* variables, pointer* frame, pointer* subframe,
                 pointer* stack, pointer* quads, unsigned level, bool* failed) {
    level_state* caller = currentlevel();
    level_state* running = cannest()
                         ? openlevel(instructions, variables, frame, subframe, stack, quads, level, NESTEDRUN)
                         : nullptr;
    if (!running) [[unlikely]] {
        // A nested run too many is a runaway: the whole program goes.
        if (level > 0) exceptionthrow(806, &stack, nullptr);
        exception(806, &stack, nullptr);
        if (failed) *failed = true;
        return stack;
    }
    // A run on its caller's frame (a text it executes, a step-prompt line)
    // must not release the caller's locals when it ends.
    running->shared = caller && caller->frame == frame && caller->subframe == subframe;
    ++nesting;
    pointer* top;
    bool errorexit = false;
    if (level == 0) {
        top = runlevelzero(running);
    } else {
        top = execute(running, &errorexit);
        --depth;
    }
    --nesting;
    if (failed) *failed = errorexit;
    return top;
}
