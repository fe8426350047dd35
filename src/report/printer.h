// printer.h: the printer of values and code.
//
// disass writes any descriptor on a stream, in the display form (what the user
// sees) or in the structured form (program text that the compiler reads back).
// Three modes follow from the arguments:
//
//   top-level display   structured 0, func 0: code cells described in words
//                       (" . OPERATOR:\tADD"), reals with 10 digits, characters raw
//   nested display      structured 0, func > 0: the elements of a nested value
//                       inside a display
//   structured          structured 1: program text, reals with 18 digits,
//                       characters quoted, " [ ... ]" after an array of rank 2+
//
// Nested display and structured are "source-like": code cells are written as
// their source text, nested values in parentheses, suffixes after arrays.
//
// The printer may rewrite cells of the value's data block: inside a mixed
// value (COMPLEXED or STRUCTURED) an integral real becomes an INTEGER cell, and
// a complex or quaternion whose trailing parts are 0 becomes the smaller kind.
// The values stay the same; the holder's descriptor keeps its flags. A
// homogeneous value is never rewritten: its cells must keep the type that its
// flags promise to the operations.
//
// The stream is flushed after a code cell, after the elements of a value and
// after every 100th element; each flush is also a point where a pending user
// interrupt is raised (pollinterrupt), so every call may jump. The printer
// recurses once per nested value and per function body, and each level
// first asks for room on the C stack (806 when there is none): a value
// nested deeper than the stack can print is refused, never half-written
// with the stack overrun. `PrintOut`,
// the mark that a value is being printed, is set and cleared around a
// printing by `printmark` (an empty value, or one without cells, clears it
// as soon as it is written), and left as it was when a jump leaves the
// printer: the level-0 recovery reads it to know that a display was broken
// off.
#ifndef QUENTH_REPORT_PRINTER_H
#define QUENTH_REPORT_PRINTER_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>

#include "core/structures.h"
#include "report/exception.h"

// The print mark of one printing, for as long as it lives: sets PrintOut,
// and clears it when the printing ends by returning. A jump out of the
// printing (an interrupt at a flush point) leaves it set for the level-0
// recovery, which clears it.
class printmark {
public:
    printmark() { PrintOut = 1; }
    ~printmark() {
        if (std::uncaught_exceptions() == unwinding) PrintOut = 0;
    }
    printmark(const printmark&) = delete;
    printmark& operator=(const printmark&) = delete;

private:
    int unwinding = std::uncaught_exceptions();  // the jumps already under way when it was set
};

// The deepest nesting of the structured form: as deep as the depth field of
// a value counts, and as deep as the compiler reads a constant back, so that
// every value the printer writes whole reads back whole. A deeper value (one
// whose maker recorded less than its nesting) is refused with 994.
constexpr int32_t DEEPESTNESTING = std::numeric_limits<int16_t>::max();

// what: a label written first; point: by value (the printer may change the
// cells of its data block, not the caller's descriptor); func: nesting level,
// 0 for every outside caller; structured: 0 display form, 1 structured form.
void disass(FILE* stream, const char* what, pointer point, int func, int structured);
// Display form of one descriptor, under a print mark.
void dump(FILE* stream, const char* what, pointer point);
// The same, but of its first `elements` elements at most, counted over all
// its nested values, the rest written as " ...".
void dumpfirst(FILE* stream, const char* what, pointer point, uint64_t elements);
// An address in structured form, " @" and the name with the prefix of its
// kind (SAIG "_", SAIL "$", SLIL "."), or quoted between the bytes 2 and 3
// when the plain form would not read back as the same name.
void writeaddress(FILE* stream, uint16_t kind, const char* name);
// Whether a word of program text is now a name of the user's, which the
// compiler would read in place of the built-in word of the same spelling:
// the structured form then writes "::" before the instruction. Set by the
// compiler; none, no word is.
extern bool (*isusername)(const char* word);
// Structured form of the stack cells from stack up to sp, one a line, then
// ".\n"; a long stack in a few programs, each ended by a line ".", that the
// compiler's program area holds.
void dumpstack(FILE* stream, pointer* stack, pointer* sp);
// A text of any bytes in structured form, as the compiler reads back the
// character vector of those bytes (one of one byte).
void writetext(FILE* stream, const char* text, size_t length);
// The program cells the structured form of a value compiles to at the top
// of a program: one for a value, more for enclosed code and for an address
// written by its name's text.
int structuredcells(const pointer& point);
// The most cells the structured form puts in one program: the compiler's
// area less its end cell, with room to spare.
constexpr int PROGRAMCELLS = 1000;

// The rewrite of an integral cell inside a mixed value, which the compact
// text makes as the printer does: the cell becomes the INTEGER value, rebuilt
// from zero so that no byte of its old payload survives as a name; its
// subtype and qualifiers stay. The callers leave named cells alone.
inline void becomeinteger(data& cell, double value) {
    const uint16_t subtype = cell.head.subtype, subdetail = cell.head.subdetail;
    std::memset(&cell, 0, sizeof cell);
    cell.Integer.type = INTEGER;
    cell.Integer.subtype = subtype;
    cell.Integer.subdetail = subdetail;
    cell.Integer.number = static_cast<int32_t>(value);
}

#endif
