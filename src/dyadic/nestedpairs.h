// nestedpairs.h: the frame that the dyadic engine and CIRCULAR share: the
// operands pushed above the stack for a nested pair, the checks on the two
// operands, the result's kind flags, and what an empty operand or an error
// leaves.
#ifndef QUENTH_DYADIC_NESTEDPAIRS_H
#define QUENTH_DYADIC_NESTEDPAIRS_H

#include <cstdint>
#include <cstring>

#include "core/globals.h"
#include "core/structures.h"
#include "dyadic/resultcells.h"
#include "number/elements.h"
#include "report/exception.h"
#include "storage/refderef.h"

/* What the scalar engines share around their walks: the nested pairs pushed
 * above the stack, the result's kind flags, the release of an operand's data,
 * and what an error or an empty operand leaves. The dyadic engine and
 * CIRCULAR (circular.cpp) both run on them. */

using dyadicfunction = void (*)(pointer** spp, pointer* pc, pointer* quads);

// The frame of one call as far as its nested pairs go: the caller's stack
// pointer and cell, and a working stack pointer that starts at the right
// operand's slot and rises by the operands pushed for a nested pair.
struct nestedframe {
    pointer** spp;
    pointer* pc;
    pointer* quads;
    pointer* sp;                    // working stack pointer: the right slot; nested pairs go above
    int pushed = 0;                 // descriptors above sp's base that hold references of ours

    [[noreturn]] void raise(int number) { exceptionthrow(number, spp, pc); }

    // Pushes one operand of a nested pair: a nested value as a copy of its
    // descriptor, a number as a scalar carried by the permanent scalaricus cell.
    // The copy takes the references of any copy (referencepoint), which the
    // call's release gives back; the count it holds keeps the call from
    // writing the value in place.
    // A push is refused (806) when the top is already above stacktop, so the
    // highest cell written is the spare one just above it.
    void pushoperand(const data& cell, uint32_t kinds) {
        if (sp > stacktop) [[unlikely]]
            exceptionthrow(806, &sp, pc);
        pointer* slot = sp + 1;
        if (cell.head.type == SUBARRAY) {
            const pointer* nested = static_cast<const pointer*>(cell.Subarray.pointer);
            if (!nested) [[unlikely]]
                raise(991);
            if (nested->rank < 0) [[unlikely]]
                raise(17);
            *slot = *nested;
            referencepoint(slot);
        } else {
            *slot = summation;
            slot->rank = SCALAR;
            slot->elements = 1;
            slot->type_details = ISSCALAR | (kinds & HAS);
            if (&cell != scalaricus) *scalaricus = cell;  // a call on a pushed scalar pushes it again
            slot->data_pointer = scalaricus;
        }
        sp = slot;
        ++pushed;
    }

    // A nested pair: function applied to the two cells pushed above the top,
    // left first, its result hung on the result cell through a new
    // nested-value block. inplace: out is an operand's cell, whose contents
    // the result replaces. Every pair is a safe point for a pending interrupt:
    // one instruction over nested values can be long, and the call leaves it
    // as it leaves a pair that is refused.
    void nestedpair(dyadicfunction function, const data& leftcell, uint32_t leftkinds, const data& rightcell,
                    uint32_t rightkinds, data& out, bool inplace) {
        pollinterrupt();
        pushoperand(leftcell, leftkinds);
        pushoperand(rightcell, rightkinds);
        function(&sp, pc, quads);   // consumes both; the result is left at sp
        pushed = 1;
        pointer* holder = static_cast<pointer*>(getblockraw(sizeof(pointer)));
        *holder = *sp;
        pushed = 0;
        if (inplace && ownsanything(out)) dropcontents(out);
        out.head.type = SUBARRAY;
        out.head.subtype = _GENERIC_;
        out.head.subdetail = MUTABLE;
        out.Subarray.pointer = holder;
        out.Subarray.name_pointer = nullptr;
        --sp;
    }

    // The error path: gives back what the pushed operands hold.
    void releasepushed() {
        for (; pushed > 0; --pushed, --sp) dereferencepoint(sp);
    }
};

// The result's kind flags from the kinds written: COMPLEXED when more than
// one kind occurs among more than one element; ISPROBABLE when an operand
// (operandflags: the OR of their type_details) had it.
inline void setresultkinds(pointer& result, uint32_t has, uint32_t operandflags) {
    uint32_t kinds = withcomplexed(has, result.elements);
    if (kinds & STRUCTURED) kinds |= ISSTRUCTURE;
    result.type_details =
        (result.type_details & ~(uint32_t(HAS) | uint32_t(COMPLEXED))) | kinds | (operandflags & ISPROBABLE);
}

// A number pushed for a nested pair lives in the shared scalaricus cell,
// which the next push overwrites; kept as a result, it gets a block of its
// own (and an octonion block of its own, and no name).
inline void owncell(pointer& kept) {
    if (kept.data_pointer != scalaricus) return;
    data* block = static_cast<data*>(getblockraw(sizeof(data)));
    *block = *scalaricus;
    if (block->head.type == OCTONION) {
        void* octonionblock = getblockraw(sizeof(octonion));
        std::memcpy(octonionblock, block->Subarray.pointer, sizeof(octonion));
        block->Subarray.pointer = octonionblock;
    }
    if (block->head.type != QUATERNION) block->Integer.name_pointer = nullptr;
    block->head.subdetail = static_cast<uint16_t>(block->head.subdetail & ~NAMED);
    kept.data_pointer = block;
    kept.type_details = (kept.type_details & ~uint32_t(HAS)) | kindbit(block->head.type);
}

// Drops one reference to an operand's data block, with what its cells own
// when it was the last, and frees it then; the shape block is settled by the
// caller.
inline void releasedata(const pointer& operand) { releaseshare(operand); }

// The descriptor of the result of a scalar and an array: the array's. A true
// scalar on the left of a one-element array on the right makes a one-element
// vector on the right operand's shape block, which then moves into the
// result (shapemoved); otherwise the scalar's shape block is given back after
// the result is in place (givebackscalarshape).
inline pointer scalarpairdescriptor(const pointer& left, const pointer& right, bool rightscalar, bool& shapemoved) {
    pointer result = rightscalar ? left : right;
    shapemoved = rightscalar && (right.type_details & ISONEELEMENT) && (left.type_details & ISSCALAR);
    if (shapemoved) {
        result.shape_pointer = right.shape_pointer;
        result.type_details = (result.type_details & ~uint32_t(ISSCALAR)) | ISONEELEMENT;
        result.rank = 1;
        result.element.depth = 1;
    }
    return result;
}

inline void givebackscalarshape(const pointer& scalar, bool shapemoved) {
    if (shapemoved) return;
    pointer copy = scalar;
    release(copy.shape_pointer);
}

// An empty operand (possible only inside nested values: the machine drops
// empty operands before the call) is treated as the machine treats it: an
// empty right operand is dropped and the left one is the result, else an
// empty left operand is dropped and the right one is the result.
inline void keepnonempty(pointer** spp) {
    pointer* rightslot = *spp;
    pointer* leftslot = rightslot - 1;
    const bool rightempty = emptyoperand(*leftslot, *rightslot) == emptyside::right;
    pointer kept = rightempty ? *leftslot : *rightslot;
    owncell(kept);
    dereferencepoint(rightempty ? rightslot : leftslot);
    *leftslot = kept;
    *spp = leftslot;
}

// The checks a scalar call makes on its two operands before anything is
// touched: cells that are not values (functions, names, labels) have blocks
// of other kinds and are refused, as are operands that do not conform or
// carry a kind the function rejects. Returns the operands' compatibility
// bits (never 0), or 0 when an empty operand settled the call.
inline uint32_t checkoperands(nestedframe& frame, const pointer& left, const pointer& right, uint32_t reject) {
    if (left.rank < 0 || right.rank < 0) [[unlikely]]
        frame.raise(17);
    if (emptyoperand(left, right) != emptyside::neither) [[unlikely]] {
        keepnonempty(frame.spp);
        return 0;
    }
    if (!left.data_pointer || !right.data_pointer) [[unlikely]]
        frame.raise(991);
    uint32_t compatibility = left.type_details | right.type_details;
    if (left.rank == right.rank) compatibility |= SAMERANK;
    if (!(compatibility & (SAMERANK | ISSCALAR | ISONEELEMENT)) || (compatibility & reject)) [[unlikely]]
        frame.raise(17);
    return compatibility;
}

// The error path of a call's result: a new block (fresh) is given back with
// what its finished cells [first, done) own; an operand block reused in place
// (the one of takenslot) keeps the results written so far, so its descriptor
// learns their kinds.
inline void abandonresult(data* fresh, pointer* takenslot, const data* first, const data* done) {
    if (fresh) {
        for (data* cell = fresh; cell < done; ++cell)
            if (ownsanything(*cell)) dropcontents(*cell);
        release(fresh);
    } else if (takenslot && done > first) {
        uint32_t kinds = 0;
        for (const data* cell = first; cell < done; ++cell)
            kinds |= cell->head.type == SUBARRAY ? uint32_t(STRUCTURED | ISSTRUCTURE) : kindbit(cell->head.type);
        takenslot->type_details |= kinds | (takenslot->elements > 1 ? uint32_t(COMPLEXED) : 0u);
    }
}

#endif
