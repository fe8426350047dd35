// references.cpp: the verbs of the reference rules that are not walks of
// their own: the stack-copy rule, a name's value cell, a scalar's own cell,
// the holds of code (releasecodecell, dereferencefun, copyfun), the counted
// strings, and the copies of cells that keep their references (sharecells).
// The walks they call are referencewalks.cpp.
#include "storage/references.h"

#include <cstring>

#include "core/tokens.h"
#include "storage/resultrecords.h"
#include "storage/symtab.h"

/* The stack-copy rule: one copy of a function value holds one count on its
 * text and its code block; the address of a local holds nothing. */
void takereference(pointer* pp) {
    if (pp->rank == FUNCTION) {
        referencefun(pp);
        return;
    }
    if (pp->rank == ADDRESS && (pp->type_details & ISLOCAL)) return;
    referencepoint(pp);
}

void dropreference(pointer* pp) {
    if (pp->rank == ADDRESS && (pp->type_details & ISLOCAL)) return;
    dereferencepoint(pp);
}

/* The value of a name, and the cells of scalars. */

// A table holds the value cells of its symbols, and so do the compiled name
// cells and the addresses bound to them, which keep a cell after its table
// has gone (they find it undefined). A value stored through such an address
// has no table left to give it back: the last hold on the cell does.
void releasevaluecell(data*& field) {
    pointer* cell = reinterpret_cast<pointer*>(field);
    if (cell && blockcount(cell) == 1) {
        pointer value = *cell;
        *cell = pointer{};
        cell->rank = ADDRESS;
        dereferencepoint(&value);
    }
    releaseblock(field);
}

// The references of holder on its data block and what its cells hold; the
// shape stays the holder's.
void releaseshare(const pointer& holder) {
    pointer copy = holder;
    copy.shape_pointer = nullptr;
    dereferencepoint(&copy);
}

// Every copy of a scalar holds the name of its named cell, the holders of an
// array's block hold it once, through the cell: a scalar whose block other
// copies share would be held both ways once it is an array. Called before a
// scalar becomes an array on its own block, this gives the copy a block of
// its own for the cell, and its hold on the name goes with it.
void ownscalarcell(pointer* top) {
    data* cell = top->data_pointer;
    if (top->rank != SCALAR || !cell || !ownsname(cell) || cell->head.type < ASCII || cell->head.type > COMPLEX ||
        blockcount(cell) == 1)
        return;
    data* own = static_cast<data*>(getblockraw(sizeof(data)));
    *own = *cell;
    releaseblock(top->data_pointer);
    top->data_pointer = own;
}

/* Code: a function value holds its text and its code block; a code block
 * holds what its cells own. */

void referencefun(pointer* pp, int32_t times) {
    holdblock(pp->shape_pointer, times);
    holdblock(pp->data_pointer, times);
}

namespace {

// Whether releasing a code cell gives nothing back, as its blocks are
// permanent or absent: a literal of a shared element cell, an instruction
// spelt as its row of the vocabulary (not a body's end, which holds its
// table). The commonest cells of a program, passed without the walk by kind.
inline bool releasesnothing(const pointer* cell) {
    if (cell->rank == SCALAR)
        return !cell->shape_pointer && cell->data_pointer && blockcount(cell->data_pointer) < 0;
    if (cell->rank == OPERATOR)
        return cell->shape_pointer && blockcount(cell->shape_pointer) < 0 &&
               cell->element.operator_.verb != FUNCTIONEND;
    return false;
}

// Releases the cells from cell up to the END cell, and returns the END cell.
pointer* releasecode(pointer* cell) {
    for (; cell->type_details != END; ++cell)
        if (!releasesnothing(cell)) releasecodecell(cell);
    return cell;
}

// Takes, for a copy of one cell of a code block, exactly what releasecodecell
// gives back.
void referencecodecell(pointer* cell) {
    switch (cell->rank) {
    case FUNCTION:
        referencefun(cell);
        return;
    case OPERATOR:
        holdblock(cell->shape_pointer);
        if (cell->element.operator_.verb == FUNCTIONEND) holdblock(cell->Named_Union.ConText);
        return;
    case LOCAL_VARIABLE: case LOCAL_ADDRESS:
        holdblock(cell->data_pointer);
        return;
    case ADDRESS: case VARIABLE: case LABEL:
        holdblock(cell->shape_pointer);
        holdblock(cell->data_pointer);
        holdblock(cell->Named_Union.ConText);
        return;
    case UNUSED: case INVALID:
        return;
    default:
        referencepoint(cell);
        return;
    }
}

}  // namespace

// Releases one cell of a code block or program area by its kind.
void releasecodecell(pointer* cell) {
    switch (cell->rank) {
    case FUNCTION:  // a definition nested in the body
        dereferencefun(cell);
        return;
    case OPERATOR:  // an instruction owns the copy of its source text; a body's end holds its table
        releaseblock(cell->shape_pointer);
        if (cell->element.operator_.verb == FUNCTIONEND) releasetable(cell->Named_Union.ConText);
        return;
    case LOCAL_VARIABLE: case LOCAL_ADDRESS:  // the block of the local's number is the cell's own
        releaseblock(cell->data_pointer);
        return;
    case ADDRESS: case VARIABLE: case LABEL:  // the cell's holds on its name, value cell and table
        releaseblock(cell->shape_pointer);
        releasevaluecell(cell->data_pointer);
        releasetable(cell->Named_Union.ConText);
        return;
    default:
        // A constant is one holder of its value like any other: a copy pushed
        // and still on the stack took references of its own. A scalar whose
        // cell owns nothing, the commonest literal, holds its two blocks alone.
        if (cell->rank == SCALAR && cell->data_pointer && ownsnothing(cell->data_pointer)) {
            releaseblock(cell->shape_pointer);
            releaseblock(cell->data_pointer);
            return;
        }
        dereferencepoint(cell);
        return;
    }
}

void dereferencefun(pointer* fp) {
    if (fp->rank != FUNCTION) {  // the first cell of a program area, which is not counted
        releasecode(fp);
        return;
    }
    releaseblock(fp->Named_Union.ConText);
    // Cell 0 of the code block is the header copy, which holds no references
    // but the continuation that YIELD hung on it.
    if (fp->data_pointer && blockcount(fp->data_pointer) == 1) {
        pointer* header = reinterpret_cast<pointer*>(fp->data_pointer);
        releaseblock(header->Named_Union.ConTinue);
        // The END cell may hold the text cache of the remembered results.
        pointer* end = releasecode(header + 1);
        if (end->shape_pointer) releasetextcache(end);
    }
    releaseblock(fp->shape_pointer);
    releaseblock(fp->data_pointer);
}

// The copy holds what releasing it gives back: the header copy names the new
// block and holds nothing, each body cell takes its kind's references, and the
// END cell starts without a text cache (the copy's text may differ).
data* copyfun(pointer* fp) {
    uint32_t n = fp->elements;
    data* block = static_cast<data*>(getblockraw((size_t(n) + 1) * sizeof(data)));
    std::memcpy(block, fp->data_pointer, (size_t(n) + 1) * sizeof(data));
    pointer* cells = reinterpret_cast<pointer*>(block);
    cells[0].data_pointer = block;
    cells[0].Named_Union.ConTinue = nullptr;  // a continuation belongs to the block it was hung on
    uint32_t i = 1;
    for (; i < n && cells[i].type_details != END; ++i) referencecodecell(cells + i);
    if (i <= n) cells[i].shape_pointer = nullptr;
    return block;
}

/* The counted strings. */
char* stringdup(const char* s) {
    size_t length = std::strlen(s);
    char* copy = static_cast<char*>(getblockraw(length + 1));
    std::memcpy(copy, s, length + 1);
    return copy;
}

char* stringcat(const char* a, const char* b) {
    size_t first = std::strlen(a), second = std::strlen(b);
    char* joined = static_cast<char*>(getblockraw(first + second + 1));
    std::memcpy(joined, a, first);
    std::memcpy(joined + first, b, second + 1);
    return joined;
}

/* Copies of cells that keep their references. */

namespace {

// The walk below a nested, code or name cell, out of line: inlined into the
// loop over plain cells below, its registers crowd that loop.
[[gnu::noinline]] void referencebelow(data* cell) { referencedataelems(cell, 1); }

}  // namespace

void sharereferences(data* cells, uint32_t n) {
    for (data* cell = cells, *end = cells + n; cell != end; ++cell) {
        const int32_t kind = static_cast<int32_t>(cell->head.type);
        if (kind == OCTONION) holdblock(cell->Subarray.pointer);
        else if (kind == SUBARRAY || kind < 0) referencebelow(cell);  // nested values, code and name cells
        if (kind >= int32_t(ASCII) && kind <= int32_t(OCTONION) && ownsname(cell))
            holdblock(cell->Integer.name_pointer);
    }
}

void retakenested(const data* cells, uint32_t n) {
    for (const data* cell = cells, *end = cells + n; cell != end; ++cell)
        if (cell->head.type == SUBARRAY) {
            pointer* holder = static_cast<pointer*>(cell->Subarray.pointer);
            holdblock(holder);
            referencepoint(holder);
        }
}

void sharecells(data* to, const data* from, uint32_t n) {
    if (n == 0) return;
    std::memcpy(static_cast<void*>(to), from, size_t(n) * sizeof(data));
    sharereferences(to, n);
}
