// nestedwalks.h: walks over nested values that ENLIST and MATCH are built on.
//
// Every value, at every level of nesting, is taken as the sequence of its
// `elements` cells in storage order; ranks and shapes are not looked at here.
// The walks descend through SUBARRAY cells by recursion, as deep as the values
// nest. Each level first makes sure the C stack has room for it: a nesting
// deeper than the stack allows is error 806 ("stack full."), reported and
// ended in the jump to the innermost recovery point, and nothing else fails.
// None of them allocates.
//
// Two rules hold them together:
//   - `enlist2` descends into a nested value exactly where `enlist1` counted
//     its cells (`flattened`): a nested value not flagged STRUCTURED is counted
//     by its element count and copied cell by cell as it stands, so the number
//     of cells written is always the number counted, whatever the flags say.
//   - Reals are compared exactly (#CT plays no part), by `samereal`: equal
//     as reals (so +0 and -0 are the same, and each infinity only itself), or
//     both NaN. Only the type and the value of a cell count, not its subtype,
//     subdetail or name.
#ifndef QUENTH_STRUCTURAL_NESTEDWALKS_H
#define QUENTH_STRUCTURAL_NESTEDWALKS_H

#include <cstdint>

#include "core/structures.h"

// ENLIST. enlist1: sum (the caller passes point's `elements`) with every
// SUBARRAY cell of point replaced by the simple cells reachable through it;
// ORs the flags of every nested value it passes into newp's `type_details`.
// May jump with 806 (too deep) or a pending interrupt, before anything is
// written.
unsigned enlist1(pointer* newp, pointer* point, unsigned sum);
// enlist2: copies the simple cells reachable from the elems cells at from,
// depth first, into the consecutive cells of block, and returns the cell
// after the last one written. Each copy takes its own references
// (`sharecells`). The caller provides a block of enlist1's count of cells,
// and enlist1 has walked the same value, so enlist2 neither overruns the block
// nor runs out of stack. Every nested value it enters is a safe point: a
// pending interrupt drops the copies made and releases the block.
data* enlist2(data* block, const data* from, unsigned elems);

// MATCH. match: the similarity score of two values {possible points, points
// earned}; exactmatch: 1 when their cells agree exactly, else 0 (the caller
// compares the top-level ranks, shapes and depths). Neither changes its
// arguments; both may jump with 806 (too deep) or a pending interrupt.
matchstruct match(pointer* addp, pointer* addvp);
unsigned char exactmatch(pointer* addp, pointer* addvp);

// Whether a cell holds a nested value the walks descend into: a SUBARRAY
// cell whose nested descriptor is data (rank 0 or more). An enclosed function
// value, or any other code, has no data cells: its cell counts, copies and
// compares as a simple cell (an ENLIST result that keeps one is told by
// HASFUNCTION among enlist1's flags).
inline bool nestedvalue(const data* cell) {
    return cell->head.type == SUBARRAY && cell->Subarray.pointer &&
           static_cast<const pointer*>(cell->Subarray.pointer)->rank >= 0;
}

// Whether ENLIST descends below a nested value: it is flagged STRUCTURED.
inline bool flattened(const pointer* nested) { return nested->type_details & STRUCTURED; }

// The sameness of two reals, a from the left argument and b from the right.
inline bool samereal(double a, double b) { return a == b || (a != a && b != b); }

#endif
