// rest.cpp: REST and REDUCINGREST.
//
// REST drops the first major cell along the last axis (shape cell rank - 1,
// the slowest): a vector loses its first element, a matrix its first row; a
// value of one element or none gives an empty value. REDUCINGREST (the
// modifier REDUCE) drops the last axis when its extent falls to 1, and its
// empty results are vectors.
#include <cstring>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/tokens.h"
#include "report/exception.h"
#include "storage/references.h"
#include "structural/structural.h"

namespace {

// The empty result, of rank `rank`, with every extent 0.
void emptyrest(pointer* top, uint32_t rank) {
    data* shape = top->shape_pointer;
    const bool reuse = rank > 0 && shape && blockcount(shape) == 1 && top->rank >= int32_t(rank);
    data* fresh = rank > 0 && !reuse ? integerblock(rank, 0) : nullptr;
    pointer old = *top;
    old.shape_pointer = nullptr;
    dereferencepoint(&old);  // the data block, with what its cells own at the last reference
    if (reuse) {
        for (uint32_t k = 0; k < rank; ++k) {
            shape[k] = data{};
            shape[k].Integer.type = INTEGER;
            shape[k].Integer.subtype = _NUMBER_;
        }
    } else {
        releaseblock(top->shape_pointer);
        shape = fresh;
    }
    const uint32_t characters = top->type_details & HASASCII;
    top->type_details = (top->type_details & ~(CELLKINDS | HASFILE | IS)) | ISEMPTY | characters |
                        (rank == 1 ? uint32_t(ISVECTOR) : 0u);
    top->rank = int32_t(rank);
    top->shape_pointer = shape;
    top->element.depth = 0;
    top->Named_Union.Processor_Domain[0] = 0;
    top->Named_Union.Processor_Domain[1] = 0;
    top->elements = 0;
    top->data_pointer = nullptr;
}

}  // namespace

refusal resttop(pointer* top, pointer* pc) {
    if (top->rank < 0) return refusal::none;  // code has no cells
    const bool reducing = pc->element.operator_.adverb == REDUCE;
    const uint32_t rank = uint32_t(top->rank);
    if ((top->type_details & ISEMPTY) || top->elements <= 1 || !top->data_pointer || rank == 0) {
        emptyrest(top, reducing ? 1 : rank);
        return refusal::none;
    }
    const uint32_t last = uint32_t(top->shape_pointer[rank - 1].Integer.number);
    if (last <= 1) {  // one major cell, of several elements
        emptyrest(top, reducing ? 1 : rank);
        return refusal::none;
    }
    const uint32_t skip = top->elements / last;
    const uint32_t count = skip * (last - 1);
    data* cells = top->data_pointer;
    const bool mixed = top->type_details & (COMPLEXED | STRUCTURED);
    if (!copyablecells(cells + skip, mixed ? count : 1)) return refuse(994, top, pc);
    const bool plain = cellsownnothing(top);

    // The shape: the last extent lowered by one, or dropped at 1 by REDUCINGREST.
    const uint32_t newrank = reducing && last == 2 ? rank - 1 : rank;
    data* shape = top->shape_pointer;
    data* kept = static_cast<data*>(getblockraw(size_t(count) * sizeof(data)));
    if (newrank == 0) {
        releaseblock(top->shape_pointer);
        shape = nullptr;
    } else if (blockcount(shape) != 1) {
        data* copy = afterblocks(
            [newrank] { return static_cast<data*>(getblockraw(size_t(newrank) * sizeof(data))); }, kept);
        std::memcpy(static_cast<void*>(copy), shape, size_t(newrank) * sizeof(data));
        releaseblock(top->shape_pointer);
        shape = copy;
    }
    if (newrank == rank) shape[rank - 1].Integer.number = int32_t(last - 1);

    // The cells from skip on, into a new block: moved out of a block held only
    // here (the first skip cells are then released), copied out of a shared one.
    if (blockcount(cells) == 1) {
        std::memcpy(static_cast<void*>(kept), cells + skip, size_t(count) * sizeof(data));
        pointer old = *top;
        old.shape_pointer = nullptr;
        old.elements = skip;
        dereferencepoint(&old);
    } else {
        if (plain) std::memcpy(static_cast<void*>(kept), cells + skip, size_t(count) * sizeof(data));
        else sharecells(kept, cells + skip, count);
        releaseshare(*top);
    }

    int16_t depth = 1;
    uint32_t flags = mixed ? (top->type_details & ~KINDMASK) | ISVECTOR | kindsof(kept, count, depth)
                           : ISVECTOR | kindsof(kept, kept->head.type == SUBARRAY ? count : 1, depth);
    flags = withcomplexed(flags, count, CELLKINDS);
    if (newrank == 0) {
        flags = (flags & ~IS) | ISSCALAR;
        if (!(flags & STRUCTURED)) depth = 0;  // a simple scalar, as any other
    } else if (count == 1) {
        flags |= ISONEELEMENT;
    }
    top->rank = int32_t(newrank);
    top->shape_pointer = shape;
    top->type_details = flags;
    top->element.depth = depth;
    top->elements = count;
    top->Named_Union.Processor_Domain[1] = top->Named_Union.Processor_Domain[0] + count - 1;
    top->data_pointer = kept;
    markplain(kept, plain);
    operations += count;
    return refusal::none;
}

// The instruction, as the table calls it.
refusal rest(pointer** spp, pointer* pc, pointer*) { return resttop(*spp, pc); }
