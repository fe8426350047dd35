// toplevel.cpp: the level-0 runs and what surrounds the execution of cells:
// the recovery point, the end of a run with its reports and display, the
// trace line, the step prompt, the switches of TRACE, STEP and RUN, ENDPROCESS
// and the per-instruction timing.
#include <cstdio>

#include "core/globals.h"
#include "core/tokens.h"
#include "frontend/fill.h"
#include "machine/levels.h"
#include "machine/timing.h"
#include "report/exception.h"
#include "report/printer.h"
#include "report/system.h"
#include "storage/references.h"
#include "storage/symtab.h"
#include "storage/values.h"

/* The end of a level-0 run. */

// The -p and -pp reports, the -t time and the display of the top.
static void endofrun(level_state* running, pointer* top) {
    if (performance || processor_performance) {
        tval = wallclock();
        duration = tval - prevtime;
        std::fputs("\n", stdout);
        const double executed = static_cast<double>(operators);
        if (operators != 0 && performance)
            std::printf("\n-->\tExecuted %.0lf operators, %.0lf operations.\n-->\tPerformance:\t%.2lf Quenth "
                        "operators/sec,\n\t\t\t%.2lf scalar operations/sec.\n",
                        executed, operations, executed / duration, operations / duration);
        if (processor_performance)
            std::printf("\n-->\tProcessor performance: %lg Quenth operations per Mhz\n",
                        (executed + operations) / duration / static_cast<double>(MHz));
    }
    if (timing) writetime(OPERATOR, -1);
    if (top < running->subframe)
        std::fputs("\n-\n", stdout);
    else
        dump(stdout, "\n\n", *top);
}

// The error exit of a level-0 run. A value that an operation was rewriting
// in place when it was broken off, half-changed (the engines record it:
// markhalfchanged), is never kept: where it still lies on the run's stack it
// is discarded for an empty vector, with the message. Otherwise a top that
// an interrupt or exhausted storage left bad is discarded so, unless a
// display was broken off or the interpreter is ending, and only when the run
// pushed it itself: a top at or below `began`, the top the run found, is a
// value an earlier program left, which no operation was rewriting, and it
// stays as it is.
static pointer* errorexitzero(level_state* running, pointer* top, const pointer* began) {
    pointer* bad = takehalfchanged(running->subframe, top);
    if (!bad) {
        if (PrintOut) {
            PrintOut = 0;
            return top;
        }
        if (endprocess || A_Problem != 1 || top < running->subframe) return top;
        if (top <= began) {
            A_Problem = 0;
            return top;
        }
        bad = top;
    }
    PrintOut = 0;
    A_Problem = 0;
    std::fputs("\n-- - Discarding the bad TOS value...\n", stdout);
    pointer empty;
    bool made = true;
    try {
        emptyvector(&empty, bad->type_details & HASASCII);
    } catch (const ErrorJump&) {
        made = false;
    }
    dropreference(bad);
    if (made) {
        *bad = empty;
        return top;
    }
    // Not even room for an empty vector: the bad cell goes, and the cells
    // above it move down.
    for (pointer* cell = bad; cell < top; ++cell) cell[0] = cell[1];
    return top - 1;
}

// After a jump to the recovery point of the level-0 run a (levels[base]):
// the levels above it are taken down, and with them a's own scopes and the
// cell its modifier rewrote (a nested run's level holds no function value);
// a stays the current level until the run ends (runlevelzero). The top is
// that of the innermost level still running on a's own frame; the cells
// above it, up to the top of the innermost level, were the abandoned levels'
// own and are released, as a nested run releases those of the levels it
// abandons. The operands of a's instruction that ran those levels then go
// back in place of what the runs left of them.
static pointer* recover(level_state* running, unsigned base, unsigned nest) {
    if (!endprocess && !PrintOut) std::fputs("\nException processing:...", stdout);
    pointer* top = running->sp;
    for (unsigned i = base + 1; i < depth && levels[i]->shared; ++i) top = levels[i]->sp;
    takedownlevels(base, top, base + 1, nest);
    top = restoreoperands(running, top);
    running->sp = top;
    return top;
}

pointer* runlevelzero(level_state* running) {
    unsigned base = depth - 1;
    unsigned nest = nesting;
    if (timing || performance || processor_performance) prevtime = tval;
    pointer* const began = running->sp;
    pointer* top = began;
    withrecovery(
        [&] {
            bool failed;
            top = execute(running, &failed);
            if (failed)
                top = errorexitzero(running, top, began);
            else
                endofrun(running, top);
        },
        [&](int) {
            top = recover(running, base, nest);
            top = errorexitzero(running, top, began);
        });
    depth = base;
    return top;
}

/* ENDPROCESS in a level-0 run ends the interpreter (error 999 jumps to the
 * run's recovery point); above level 0 it ends only its own level, as its end
 * cell does: a function's locals and arguments stay where they lie, below
 * what it pushed, and nothing is moved down over them. A local that was
 * never set (a bare VARIABLE cell, which is no value) becomes an empty
 * vector, so that every cell left behind can be shown, saved and released. */
cell_outcomes endprocessing(level_state* running, pointer* pc) {
    if (running->level > 0) {
        if (!running->shared)
            for (pointer* local = running->frame; local < running->subframe; ++local)
                if (local->rank == VARIABLE) emptyvector(local);
        running->keepsframe = 1;
        return ENDED;
    }
    exception(999, &running->sp, pc);  // sets endprocess and jumps
    endprocess = 1;
    errorjump(-1);
}

/* Tracing and stepping. */

static void traceline(level_state* running, pointer* pc) {
    std::printf("\nTrace (%2d:%3d)", static_cast<int>(running->level),
                static_cast<int>(running->pc - running->instructions + 1));
    if (!running->step) std::printf(" [%2d]", static_cast<int>(operandsof(running)));
    if (pc->rank == SCALAR) {
        dump(stdout, ":\t . SCALAR:\t", *pc);
    } else if (pc->rank == FUNCTION) {
        dump(stdout, ":\t . FUNCTION:\t", *pc);
    } else if (pc->rank > 0) {
        printmark printing;
        disass(stdout, ":\t . SPACE:\t", *pc, 0, 1);
    } else {
        dump(stdout, ":\t", *pc);
    }
    if (pc->rank == OPERATOR && (pc->element.operator_.verb == INPUT || pc->element.operator_.verb == QUOTEDIN))
        std::fputs("\n-> ", stdout);
}

// Lines typed here run as level-0 programs on the stepped level's stack; a
// line ended by the end of the line stops at its ENDPROCESS, and the stepped
// cell then runs.
static void stepprompt(level_state* running) {
    while (!endprocess && stepping) {
        std::printf("\nInspect [%d]: ", static_cast<int>(operandsof(running)));
        std::fflush(stdout);
        pointer* area = privatearea(running, STEPAREA);
        setsignalsreading();
        int32_t count = fill(area, running->variables, running->quads, stdin, nullptr, CONTINUE_AT_EOL);
        setsignalsrunning();
        if (!stepping) {  // RUN or BREAK typed: go on without stepping
            releaseprogram(area);
            break;
        }
        if (count == 0) {
            releaseprogram(area);
            continue;
        }
        if (endofinputcell(area)) {  // nothing more to type: the program runs on
            releaseprogram(area);
            stepping = 0;
            break;
        }
        stepping = 0;
        running->sp =
            machine(area, running->variables, running->frame, running->subframe, running->sp, running->quads, 0);
        stepping = 1;
        releaseprogram(area);
    }
    endprocess = 0;
}

void traceorstep(level_state* running, pointer* pc) {
    if ((running->trace || Trace) && stepping) traceline(running, pc);
    if (running->step || Step) stepprompt(running);
}

// TRACE, STEP and RUN; written with "[" (TRACEALL ...) they reach every level.
cell_outcomes switchwatch(level_state* running, pointer* pc) {
    bool all = pc->element.operator_.adverb == '[';
    switch (pc->element.operator_.verb) {
    case TRACE:
        if (all) Trace = 1;
        running->trace = 1;
        stepping = 1;
        break;
    case STEP:
        if (all) Trace = Step = 1;
        running->trace = running->step = 1;
        stepping = 1;
        break;
    default:  // RUN
        if (all) Trace = Step = 0;
        running->trace = running->step = 0;
        stepping = 0;
        break;
    }
    running->watched = running->trace | running->step;
    Watching = Trace | Step;
    return CONTINUED;
}

/* Timing of -i and -is: the time and the element operations of each
 * instruction that finished, under its token. */
void timeinstruction(level_state* running, pointer* pc) {
    tval = wallclock();
    double elapsed = tval - running->starttime;
    double produced = operations - running->ops;
    t_per_op& record = InstructionTiming[pc->element.operator_.verb];
    record.operations += produced > 0 ? produced : 1;
    record.sum_x += elapsed;
    record.sum_xx += elapsed * elapsed;
}

// Ends the step of an instruction that a modifier cell governs. It ran from
// the level's copy of the cell, so the stored cell has nothing to put back.
void restorecell(level_state* running, pointer*) { running->ifyesno = 0; }
