// printerparts.h: what the printer's three files share.
//
// printer.cpp holds the entries (disass, dump, dumpfirst, dumpstack) and the
// pieces below; printcode.cpp writes the code cells, printvalues.cpp the
// values. Nothing outside the printer uses this header: printer.h is the
// printer's interface.
#ifndef QUENTH_REPORT_PRINTERPARTS_H
#define QUENTH_REPORT_PRINTERPARTS_H

#include <cstdint>
#include <cstdio>

#include "core/structures.h"

namespace printer {

// Three blanks for each level of nesting.
void indent(FILE* stream, int times);

// A long display appears progressively, and a user interrupt that arrived
// meanwhile is raised here, at a point where nothing is half-written. The
// compiler's reports are not such a point: there the interrupt waits for the
// program's run.
void flushpoint(FILE* stream);

// The elements a bounded display may still write (dumpfirst); unbounded
// otherwise. The first element refused writes " ..." in its place, and every
// loop of elements ends at a refusal, so each enclosing value is closed as
// usual.
extern uint64_t elementsleft;
extern bool elementscut;

inline bool writeone(FILE* stream) {
    if (elementsleft == UINT64_MAX) return true;
    if (elementsleft > 0) {
        --elementsleft;
        return true;
    }
    if (!elementscut) std::fputs(" ...", stream);
    elementscut = true;
    return false;
}

// A code cell (rank below 0), in the display form or source-like
// (printcode.cpp).
void writecodecell(FILE* stream, const pointer& cell, int func, int structured);

// A value of rank 0 or more that is not empty, and an empty one
// (printvalues.cpp).
void writevalue(FILE* stream, const pointer& point, int func, int structured);
void writeempty(FILE* stream, const pointer& point, int func, int structured);

}  // namespace printer

#endif
