// nesting.cpp: ENCLOSE, DISCLOSE and ENLIST, which move values into and out of
// nested cells.
#include <cstdint>

#include "core/globals.h"
#include "core/operationtable.h"
#include "report/exception.h"
#include "storage/references.h"
#include "structural/nestedwalks.h"
#include "structural/structural.h"

/* ENCLOSE: the descriptor moves, with its references, into a nested block. */
refusal enclosetop(pointer* top, pointer* pc) {
    if (top->type_details & ISSCALAR) return refusal::none;  // a simple scalar encloses to itself
    // The address of a local points into the stack: no block may hold it.
    if (top->rank == ADDRESS && (top->type_details & ISLOCAL)) return refuse(994, top, pc);
    if (deepest(*top)) return refuse(806, top, pc);
    pointer* holder = static_cast<pointer*>(getblockraw(sizeof(pointer)));
    data* cell = afterblocks([] { return static_cast<data*>(getblock(sizeof(data))); }, holder);
    data* shape = afterblocks([] { return vectorshape(1); }, holder, cell);
    *holder = *top;
    cell->Subarray.type = SUBARRAY;
    cell->Subarray.pointer = holder;
    top->rank = 1;
    top->type_details = STRUCTURED | ISONEELEMENT | ISVECTOR | ISSTRUCTURE;
    top->shape_pointer = shape;
    top->element.depth = static_cast<int16_t>(holder->element.depth + 1);
    top->elements = 1;
    top->Named_Union.Processor_Domain[0] = 1;
    top->Named_Union.Processor_Domain[1] = 1;
    top->data_pointer = cell;
    return refusal::none;
}

/* DISCLOSE: the value a one-element nested value holds takes the top. */
refusal disclosetop(pointer* top, pointer* pc) {
    if (!(top->type_details & STRUCTURED)) return refusal::none;
    if (top->elements != 1 || !top->data_pointer) return refuse(973, top, pc);
    data* cell = top->data_pointer;
    if (cell->head.type != SUBARRAY || !cell->Subarray.pointer) return refusal::none;  // nothing nested after all
    pointer* holder = static_cast<pointer*>(cell->Subarray.pointer);
    pointer inner = *holder;
    if (blockcount(cell) == 1 && blockcount(holder) == 1) {
        // Held only here: the nested value's references move to the top.
        releaseblock(top->shape_pointer);
        releaseblock(holder);
        releaseblock(top->data_pointer);
    } else {
        takereference(&inner);
        dropreference(top);
    }
    *top = inner;
    return refusal::none;
}

/* ENLIST: counted by enlist1, the result block made once at its size, filled
 * by enlist2. */
refusal enlisttop(pointer* top, pointer* pc) {
    if (!(top->type_details & STRUCTURED)) {
        raveltop(top);
        return refusal::none;
    }
    pointer result{};
    result.type_details = top->type_details;
    const unsigned n = enlist1(&result, top, top->elements);
    // A handle's stream is not counted: the result and the argument cannot both hold it.
    if (result.type_details & HASFILE) return refuse(994, top, pc);
    if (n > MAXELEMENTS) return refuse(146, top, pc);
    data* shape = vectorshape(n);
    data* cells = nullptr;
    try {  // exhausted storage, or an interrupt in the copy (which gives back its block)
        if (n) {
            cells = static_cast<data*>(getblockraw(size_t(n) * sizeof(data)));
            enlist2(cells, top->data_pointer, top->elements);
        }
    } catch (const ErrorJump&) {
        releaseblock(shape);
        throw;
    }

    uint32_t flags = (result.type_details & ~(uint32_t(STRUCTURED) | IS)) | ISVECTOR;
    if (n == 1) flags |= ISONEELEMENT;
    flags = withcomplexed(flags, n, CELLKINDS);
    if (n == 0) flags |= ISEMPTY;
    result.element.depth = 1;
    // An enclosed function stays a nested cell (enlist1 said so): the result
    // holds it as a nested value, and its release must reach it.
    if (flags & HASFUNCTION) {
        int16_t depth = 1;
        flags |= kindsof(cells, n, depth) & (STRUCTURED | ISSTRUCTURE);
        result.element.depth = depth;
    }
    if (cells && !(flags & OWNINGKINDS)) markplain(cells, noneowns(cells, n));
    result.type_details = flags;
    result.rank = 1;
    result.shape_pointer = shape;
    result.elements = n;
    result.Named_Union.Processor_Domain[0] = 0;
    result.Named_Union.Processor_Domain[1] = n;
    result.data_pointer = cells;
    operations += n;
    dropreference(top);
    *top = result;
    return refusal::none;
}

/* The instructions, as the table calls them. */
refusal enclose(pointer** spp, pointer* pc, pointer*) { return enclosetop(*spp, pc); }
refusal disclose(pointer** spp, pointer* pc, pointer*) { return disclosetop(*spp, pc); }
refusal enlist(pointer** spp, pointer* pc, pointer*) { return enlisttop(*spp, pc); }
