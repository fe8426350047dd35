// printer.cpp: the printer of values and code: its entries.
//
// One entry, disass, for every descriptor: the code cells (names, addresses,
// labels, locals, instructions, functions; printcode.cpp) and the values
// (rank 0 and up; printvalues.cpp). See printer.h for the three modes and
// what the printer may change.
#include "report/printer.h"

#include <cstdint>
#include <cstdio>

#include "core/structures.h"
#include "report/exception.h"
#include "report/printerparts.h"

// ---------------------------------------------------------------------------
// Small pieces shared by the code cells and the values.

namespace printer {

void indent(FILE* stream, int times) {
    for (int i = 0; i < times; ++i) std::fputs("   ", stream);
}

void flushpoint(FILE* stream) {
    std::fflush(stream);
    if (!compiling()) pollinterrupt();
}

uint64_t elementsleft = UINT64_MAX;
bool elementscut;

}  // namespace printer

// ---------------------------------------------------------------------------
// The entries.

void disass(FILE* stream, const char* what, pointer point, int func, int structured) {
    checkstackroom();
    if (what) std::fputs(what, stream);
    if (point.type_details & ISEMPTY) {
        printer::writeempty(stream, point, func, structured);
        PrintOut = 0;
        return;
    }
    if (point.rank < 0) {
        printer::writecodecell(stream, point, func, structured);
        printer::flushpoint(stream);
        return;
    }
    printer::writevalue(stream, point, func, structured);
}

void dump(FILE* stream, const char* what, pointer point) {
    const printmark marked;
    disass(stream, what, point, 0, 0);
}

void dumpfirst(FILE* stream, const char* what, pointer point, uint64_t elements) {
    struct bound {
        explicit bound(uint64_t most) {
            printer::elementsleft = most;
            printer::elementscut = false;
        }
        ~bound() { printer::elementsleft = UINT64_MAX; }
    } within(elements);
    dump(stream, what, point);
}

void dumpstack(FILE* stream, pointer* stack, pointer* sp) {
    int cells = 0;
    if (stack)
        for (pointer* cell = stack; cell <= sp; ++cell) {
            const int needed = structuredcells(*cell);
            if (needed > PROGRAMCELLS) exceptionjump(994);
            if (cells + needed > PROGRAMCELLS) {
                std::fputs(".\n", stream);
                cells = 0;
            }
            cells += needed;
            {
                const printmark marked;
                disass(stream, "", *cell, 0, 1);
            }
            std::fputc('\n', stream);
        }
    std::fputs(".\n", stream);
}

