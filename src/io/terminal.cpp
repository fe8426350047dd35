// terminal.cpp: QUOTEDIN, OUTPUT, PRINT, WAIT, SLEEP, TIME, VARIABLES and
// FUNCTIONS.
#include "io/terminal.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/globals.h"
#include "frontend/fill.h"
#include "io/listing.h"
#include "report/exception.h"
#include "report/printer.h"
#include "report/system.h"
#include "storage/references.h"

namespace {

data* shapecell(uint32_t length) {
    data* shape = static_cast<data*>(getblock(sizeof(data)));
    shape->Integer.type = INTEGER;
    shape->Integer.subtype = _NUMBER_;
    shape->Integer.number = static_cast<int32_t>(length);
    return shape;
}

// The empty vector VARIABLES and FUNCTIONS start from.
void pushempty(level_state* running) {
    data* shape = shapecell(0);
    pointer* top = ++running->sp;
    *top = pointer{};
    top->rank = VECTOR;
    top->type_details = ISVECTOR | ISEMPTY;
    top->shape_pointer = shape;
}

// Room for the one value the instruction pushes, or 806.
refusal pushlimit(level_state* running, pointer* pc) {
    if (running->sp <= stacktop) return refusal::none;
    exception(806, &running->sp, pc);
    return refusal::reported;
}

cell_outcomes listnames(level_state* running, pointer* pc, char type) {
    if (pushlimit(running, pc) == refusal::reported) return FAILED;
    pushempty(running);
    list_symbols(&running->sp, running->variables->symbol_table, type);
    return FINISHED;
}

}  // namespace

int terminalbyte() {
    int kept = keptbyte(stdin);
    if (kept != EOF) return kept;
    for (;;) {
        // Interrupt and quit end the wait (they restart no read).
        int byte = std::getc(stdin);
        if (byte != EOF || !std::ferror(stdin) || errno != EINTR) return byte;
        std::clearerr(stdin);
        pollinterrupt();  // an interrupt jumps; any other signal goes on waiting
    }
}

cell_outcomes quotedin(level_state* running, pointer* pc) {
    if (pushlimit(running, pc) == refusal::reported) return FAILED;
    std::fflush(stdout);
    // The line is read first and becomes a value only when it is complete, so
    // that an interrupt leaves nothing half-built on the stack.
    std::string line;
    for (int byte; (byte = terminalbyte()) != EOF && byte != '\n';) line += static_cast<char>(byte);
    const uint32_t length = static_cast<uint32_t>(line.size());
    pointer value{};
    value.type_details = HASASCII;
    value.elements = length;
    if (length) {
        value.data_pointer = static_cast<data*>(getblock(length * sizeof(data)));
        for (uint32_t i = 0; i < length; ++i) {
            value.data_pointer[i].Ascii.type = ASCII;
            value.data_pointer[i].Ascii.character = static_cast<unsigned char>(line[i]);
        }
    }
    if (length == 1) {
        value.rank = SCALAR;
        value.type_details |= ISSCALAR;
    } else {
        try {
            value.shape_pointer = shapecell(length);
        } catch (const ErrorJump&) {
            releaseblock(value.data_pointer);
            throw;
        }
        value.rank = VECTOR;
        value.type_details |= ISVECTOR | (length ? 0u : uint32_t(ISEMPTY));
        value.element.depth = 1;
    }
    *++running->sp = value;
    return FINISHED;
}

cell_outcomes outputtop(level_state* running, pointer*) {
    dump(stdout, "\n", *running->sp);
    std::fflush(stdout);
    return FINISHED;
}

cell_outcomes printtop(level_state* running, pointer* pc) {
    outputtop(running, pc);
    discardtop(running);
    return FINISHED;
}

cell_outcomes waitkey(level_state*, pointer*) {
    std::fflush(stdout);
    std::fputs("\nWaiting... press ENTER to continue: ", stderr);
    std::fflush(stderr);
    terminalbyte();
    return FINISHED;
}

// Sleeps for the time on top: whole seconds, then microseconds. An interrupt
// ends the pause and is raised; another signal only shortens the current step,
// which then goes on for the time left.
cell_outcomes sleeptop(level_state* running, pointer* pc) {
    pointer* top = running->sp;
    if (!top->data_pointer || !top->elements || (top->type_details & ISEMPTY)) return FINISHED;
    const data& first = top->data_pointer[0];
    double seconds;
    if (first.head.type == INTEGER)
        seconds = first.Integer.number;
    else if (first.head.type == REAL)
        seconds = first.Real.number;
    else
        return FINISHED;
    if (seconds < 0) {
        exception(949, &running->sp, pc);
        return FAILED;
    }
    std::fflush(stdout);
    // A NaN sleeps not at all; a time beyond the counter's reach sleeps as long
    // as it can count.
    if (std::isnan(seconds)) seconds = 0;
    if (seconds > 4294967295.0) seconds = 4294967295.0;
    const double whole = std::floor(seconds);
    timespec left{static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1000000) * 1000};
    while (left.tv_sec || left.tv_nsec) {
        timespec request = left;
        if (nanosleep(&request, &left) == 0) break;
        if (errno != EINTR) break;
        pollinterrupt();
    }
    discardtop(running);
    return FINISHED;
}

cell_outcomes juliandate(level_state* running, pointer* pc) {
    if (pushlimit(running, pc) == refusal::reported) return FAILED;
    data* cell = static_cast<data*>(getblock(sizeof(data)));
    tval = wallclock();
    cell->Real.type = REAL;
    cell->Real.subtype = _JULIANDATE_;
    cell->Real.number = tval / 86400.0 + 2440587.5;
    pointer* top = ++running->sp;
    *top = pointer{};
    top->rank = SCALAR;
    top->type_details = ISSCALAR | HASREAL;
    top->elements = 1;
    top->data_pointer = cell;
    return FINISHED;
}

cell_outcomes listvariables(level_state* running, pointer* pc) { return listnames(running, pc, '_'); }
cell_outcomes listfunctions(level_state* running, pointer* pc) { return listnames(running, pc, '.'); }
