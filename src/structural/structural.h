// structural.h: the shape and nesting instructions, FIRST and REST, which the
// machine carries out inline on the descriptor on top of the stack.
//
// Each rewrites the top in place and leaves the stack depth as it is. Those
// that can refuse report through `exception` (with the top and the current
// cell) and return refusal::reported, leaving the top as it was; the machine
// then takes its error exit. Exhausted storage jumps (27). Before a block is written in place
// its count is 1; a cell that moves out of a block held only here takes its
// references with it, and a cell copied out of a shared block takes its own
// (`sharecells`).
//
//   shape     SHAPE: the shape cells as a vector (the shape block becomes the
//             data block); the name of an address as characters
//   ravel     RAVEL: the cells as a vector, in storage order
//   rankof    RANK, depthof DEPTH: an INTEGER scalar
//   reverse   REVERSE: the cells in reverse storage order, in a new block
//   enclose   ENCLOSE: a one-element vector holding the value (a scalar stays)
//   disclose  DISCLOSE: the value a one-element nested value holds (973 else)
//   enlist    ENLIST: every simple cell at every depth, as a vector
//   first     FIRST: the first major cell along the last axis; with the
//             modifier FIRST (FIRST ELEMENT), the first stored cell
//   rest      REST: all but the first major cell; with the modifier REDUCE
//             (REDUCINGREST), an extent of 1 left on the last axis drops it
#ifndef QUENTH_STRUCTURAL_STRUCTURAL_H
#define QUENTH_STRUCTURAL_STRUCTURAL_H

#include <cstdint>
#include <limits>

#include "core/operationtable.h"
#include "core/structures.h"
#include "number/elements.h"
#include "report/exception.h"
#include "storage/values.h"

// The table of core/operationtable.h names the instructions themselves (by
// address for the first five and the inert tokens, as refusing ones for the
// rest); these are their bodies.
void shapetop(pointer* top);
void raveltop(pointer* top);
void ranktop(pointer* top);
void depthtop(pointer* top);
void reversetop(pointer* top);
refusal enclosetop(pointer* top, pointer* pc);
refusal disclosetop(pointer* top, pointer* pc);
refusal enlisttop(pointer* top, pointer* pc);
refusal firsttop(pointer* top, pointer* pc);
refusal resttop(pointer* top, pointer* pc);

/* What the instructions share. */

// The refusal of a structural instruction: error number reported with the
// current cell and, as the top of the stack, the value the instruction would
// have changed (RESHAPE's data argument, the others' top), which stays as it
// was.
inline refusal refuse(int number, pointer* top, pointer* pc) {
    exception(number, &top, pc);
    return refusal::reported;
}

// The largest element count a value may have (it must fit an INTEGER cell).
constexpr uint64_t MAXELEMENTS = 2147483647;

// Whether a value is as deep as the depth field can tell: no value may hold it
// one level deeper (ENCLOSE and CATENATE refuse it with 806).
inline bool deepest(const pointer& value) { return value.element.depth == std::numeric_limits<int16_t>::max(); }

// The kinds a value's flags name: the mask FIRST and REST clear before they
// rebuild, and the seven kinds of cells that count towards COMPLEXED
// (`withcomplexed`, elements.h).
constexpr uint32_t KINDMASK = COMPLEXED | STRUCTURED | HAS;
constexpr uint32_t CELLKINDS = ELEMENTKINDS;

// The kind bits of n cells, and the depth rule from `depth`: each nested cell
// sets STRUCTURED and ISSTRUCTURE and makes the depth at least its value's
// depth plus 1; a cell of a type without a kind sets nothing.
uint32_t kindsof(const data* cells, uint32_t n, int16_t& depth);

// Whether every one of n cells can be copied into a block of its own: a
// character, a number or a nested value. A file handle's stream is not
// counted, so two blocks must not hold it.
bool copyablecells(const data* cells, uint32_t n);

// Releases what cells from ... from + n - 1 of a block held only here own,
// leaving the cells in place (their contents are then stale). flags: the
// value's, which tell whether any cell can own anything.
void releasecells(data* block, uint32_t from, uint32_t n, uint32_t flags);

#endif
