// references.h: the walks that apply the reference rules of blocks.h to whole
// descriptors and the cells of their blocks (referencewalks.cpp), and the
// verbs built on them (references.cpp): the stack-copy rule (takereference,
// dropreference), a name's value cell, the holds of code, copyfun, the
// counted strings and sharecells.
//
// The walkers apply the rules to whole descriptors, cells and code. Taking a
// reference is always deep (it walks nested values); releasing one whose data
// block is still shared is shallow (two count changes whatever the size, and a
// third for the name of a scalar's cell, which every copy references), and
// only the last release of a nested or octonion-carrying value visits its
// cells. Scalars are walked like the cells of an array at both ends, so that
// the last release of an enclosed or octonion scalar frees what its cell owns.
// A walk can stand for several holders at once (`times`), with the counts
// that as many walks would leave; the walk of a block's cells gathers the
// nested values they share, so that a million copies of one nested value
// (a reshaped constant) cost one walk of it, not a million.
// A cell owns the name in its `name_pointer` only when its subdetail carries
// NAMED (a HANDLE cell always owns its file name, and its substructure block,
// which the last release frees after closing the stream).
//
// Code: releasing a code block or a program area releases what its cells own:
// constants (deeply only at their last reference, so that a constant pushed
// and still on the stack survives the program), nested definitions, and the
// source text of instruction (OPERATOR) cells, the block of a numbered
// local's number, and the counts that a name, address or label cell holds on
// its name, its value cell and the table it was bound under (releasetable);
// a body's FUNCTIONEND cell holds its table too, and its header copy the
// continuation that YIELD hung on it.
// Taking a reference on a FUNCTION raises its shape and code block by one
// (referencefun); releasing a copy lowers them by one (dereferencefun).
//
// Who may jump: a walk that meets a cell of unknown kind raises error 991,
// and every allocation that fails error 27, both through exceptionjump (a
// thrown ErrorJump). The cells visited before keep their new counts.
#ifndef QUENTH_STORAGE_REFERENCES_H
#define QUENTH_STORAGE_REFERENCES_H

#include <cstdint>

#include "core/structures.h"
#include "storage/blocks.h"

// The walkers. pp: a descriptor (a stack slot, a value slot, a nested-value
// block's descriptor or a code cell), which itself is not counted.
void referencepoint(pointer* pp, int32_t times = 1);    // the references a new copy needs (times copies)
void dereferencepoint(pointer* pp, int32_t times = 1);  // drops one copy's references (pp may be null)
void referencefun(pointer* pp, int32_t times = 1);      // shape block and data block + 1
void referencedata(pointer* pp);                // referencedataelems over its data block
void referencedataelems(data* cell, uint32_t n, int32_t times = 1);  // as `times` new holders
void dereferencedata(pointer* pp);              // dereferencedataelems over its data block
void dereferencedataelems(data* cell, uint32_t n);
void dereferencefun(pointer* fp);               // a FUNCTION, or the first cell of a program area
void releasecodecell(pointer* cell);            // what one cell of code or of a program area owns
void releasevaluecell(data*& field);            // one hold on a name's value cell, its value at the last
void releasecell(data* cell);                   // what one element cell owns, by its block's last holder
void releaseshare(const pointer& holder);       // holder's references on its data block, not its shape
void ownscalarcell(pointer* top);               // a shared named scalar's cell in a block of its own

// The references of one copy of a descriptor in a stack cell, taken when the
// copy is made (a push, a value fetched) and given back when it is dropped.
// A function value counts one reference on its text and code block per copy
// (referencefun), so that every drop (dereferencepoint) balances its push;
// the address of a local points into the stack and holds nothing.
void takereference(pointer* pp);
void dropreference(pointer* pp);

// Whether the reference and release walks visit the cells of pp's data block
// for each of its holders: nested values, octonion blocks and handles (whose
// cell owns its stream, name and substructure) are flagged on the descriptor,
// and a permanent block's cells are never visited (what they hold is held for
// good).
inline bool walksintocells(const pointer* pp) {
    return (pp->type_details & (STRUCTURED | HASOCTONION | HASFILE)) && pp->data_pointer &&
           blockcount(pp->data_pointer) >= 0;
}

// A cell that owns nothing whatever its holders: a character or a number
// (an octonion but) without a name. A release passes such cells by (the
// scalars of every program's constants, the commonest literals).
inline bool ownsnothing(const data* cell) {
    return uint32_t(cell->head.type - ASCII) <= uint32_t(QUATERNION - ASCII) && !ownsname(cell);
}

// Whether none of n cells owns anything: each a character or a number (an
// octonion but) without a name.
inline bool noneowns(const data* cells, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k)
        if (!ownsnothing(cells + k)) return false;
    return true;
}

data* copyfun(pointer* fp);                     // a new code block, references taken
char* stringdup(const char* s);
char* stringcat(const char* a, const char* b);

// Copies n whole cells from `from` to `to`; each copy takes its own references
// on the blocks it points to (a nested value, a function's blocks, the
// components of an octonion, the name of a named cell), so that the copies
// and the originals may be released independently. Handles are copied as they
// stand: their stream is not counted, so callers keep them out.
void sharecells(data* to, const data* from, uint32_t n);
// The references that n cells just copied whole from a block that stays need.
void sharereferences(data* cells, uint32_t n);
// The holds on the nested values of n cells of a shared block that one of
// its holders lent out (its hold on each holder block and the references of
// the value it holds), taken again; cells of other kinds lent nothing.
void retakenested(const data* cells, uint32_t n);

#endif
