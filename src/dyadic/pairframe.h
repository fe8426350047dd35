// pairframe.h: the frame that the dyadic engine and CIRCULAR share: the
// operands pushed above the stack for a nested pair, and the pair frame of a
// call (the checks on the two operands, the scalar extended over an array or
// two arrays conformed, the block that receives the result, the result's
// descriptor and kinds, and what an empty operand or an error leaves).
#ifndef QUENTH_DYADIC_PAIRFRAME_H
#define QUENTH_DYADIC_PAIRFRAME_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/structures.h"
#include "dyadic/resultcells.h"
#include "number/cellstores.h"
#include "number/elements.h"
#include "report/exception.h"
#include "storage/references.h"

/* What the scalar engines share around their walks: the nested pairs pushed
 * above the stack, the result's kind flags, the release of an operand's data,
 * what an empty operand leaves, and the pair frame of a call below. The
 * dyadic engine and CIRCULAR (circular.cpp) both run on them. */

/* Nested pairs lend their operands. A nested value pushed for a pair is
 * held by the operand cell it came from for as long as the pair runs, so the
 * push need not take the references of a copy: for a value whose cells hold
 * nested values a copy's references walk the whole of it, and a push of that
 * kind at every level of a deep value walked the rest of it again and again;
 * and the references and releases of a small vector cost more than the
 * pair's own work. Such values are lent instead: the call on the pair treats
 * their blocks as shared (no result is written over them), takes a reference
 * only on the shape block its result keeps, and gives nothing back at the
 * end. A scalar without nested cells (whose copy takes two count changes) is
 * pushed with a reference as a copy, so that the short way of two scalars
 * (twoscalars), which may write over a block that its operand alone holds,
 * never meets a lent one. The loan goes from the push to the call in
 * `nestedloan`, which the call reads and clears before anything else. */
struct pairloan {
    const pointer* rightslot = nullptr;   // the right slot of the call the loan is for
    bool left = false, right = false;     // which of the two operands are lent
};
inline pairloan nestedloan;

// The frame of one call as far as its nested pairs go: the caller's stack
// pointer and cell, and a working stack pointer that starts at the right
// operand's slot and rises by the operands pushed for a nested pair.
struct nestedframe {
    pointer** spp;
    pointer* pc;
    pointer* quads;
    pointer* sp;                    // working stack pointer: the right slot; nested pairs go above
    int pushed = 0;                 // descriptors above sp's base that are ours to give back
    unsigned lent = 0;              // of those, bit k: push k (from the base) is lent, and holds nothing

    [[noreturn]] void reportandjump(int number) { exceptionthrow(number, spp, pc); }

    // Pushes one operand of a nested pair: a nested value as a copy of its
    // descriptor, a number as a scalar carried by the permanent scalaricus
    // cell. A nested array, or a nested scalar with nested cells of its own,
    // is lent (above); a scalar takes the references of a copy
    // (referencepoint), which the call's release gives back, and the count
    // it holds keeps the call from writing the value in place. True when the
    // operand is lent.
    // A push is refused (806) when the top is already above stacktop, so the
    // highest cell written is the spare one just above it.
    bool pushoperand(const data& cell, uint32_t kinds) {
        if (sp > stacktop) [[unlikely]]
            exceptionthrow(806, &sp, pc);
        pointer* slot = sp + 1;
        bool lends = false;
        if (cell.head.type == SUBARRAY) {
            const pointer* nested = static_cast<const pointer*>(cell.Subarray.pointer);
            if (!nested) [[unlikely]]
                reportandjump(991);
            if (nested->rank < 0) [[unlikely]]
                reportandjump(17);
            *slot = *nested;
            lends = slot->rank != SCALAR || walksintocells(slot);
            if (!lends) referencepoint(slot);
        } else {
            *slot = summation;
            slot->rank = SCALAR;
            slot->elements = 1;
            slot->type_details = ISSCALAR | (kinds & HAS);
            if (&cell != scalaricus) *scalaricus = cell;  // a call on a pushed scalar pushes it again
            slot->data_pointer = scalaricus;
        }
        sp = slot;
        if (lends) lent |= 1u << pushed;
        ++pushed;
        return lends;
    }

    // A nested pair: function applied to the two cells pushed above the top,
    // left first, its result hung on the result cell (a cell of a new block:
    // a walk with nested pairs builds its result aside) through a new
    // nested-value block. Every pair is a safe point for a pending
    // interrupt: one instruction over nested values can be long, and the
    // call leaves it as it leaves a pair that is refused.
    void nestedpair(dyadicfunction function, const data& leftcell, uint32_t leftkinds, const data& rightcell,
                    uint32_t rightkinds, data& out) {
        pollinterrupt();
        const bool leftlent = pushoperand(leftcell, leftkinds);
        const bool rightlent = pushoperand(rightcell, rightkinds);
        nestedloan = {sp, leftlent, rightlent};
        struct endofloan {
            ~endofloan() { nestedloan = {}; }
        } ending;
        function(&sp, pc, quads);   // consumes both; the result is left at sp
        pushed = 1;
        lent = 0;
        hangresult(out);
    }

    // The result of a nested pair, left at sp and counted as pushed (so that
    // the error path gives it back should its holder be refused), hung on
    // the result cell, a cell of a new block, through a new nested-value
    // block.
    void hangresult(data& out) {
        pointer* holder = static_cast<pointer*>(getblockraw(sizeof(pointer)));
        *holder = *sp;
        pushed = 0;
        hangholder(out, holder);
        --sp;
    }

    // The result cell of a nested pair, for the nested-value block that
    // holds the pair's result.
    static void hangholder(data& out, pointer* holder) {
        out.head.type = SUBARRAY;
        out.head.subtype = _GENERIC_;
        out.head.subdetail = MUTABLE;
        out.Subarray.pointer = holder;
        out.Subarray.name_pointer = nullptr;
    }

    // The error path: gives back what the pushed operands hold.
    void releasepushed() {
        for (; pushed > 0; --pushed, --sp)
            if (!(lent & (1u << (pushed - 1)))) dereferencepoint(sp);
        lent = 0;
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

// An empty operand (possible only inside nested values: the machine drops
// empty operands before the call) is treated as the machine treats it: an
// empty right operand is dropped and the left one is the result, else an
// empty left operand is dropped and the right one is the result. A lent
// operand (leftlent, rightlent) holds nothing: kept, it takes the references
// of a copy; dropped, it gives nothing back.
inline void keepnonempty(pointer** spp, bool leftlent = false, bool rightlent = false) {
    pointer* rightslot = *spp;
    pointer* leftslot = rightslot - 1;
    const bool rightempty = emptyoperand(*leftslot, *rightslot) == emptyside::right;
    pointer kept = rightempty ? *leftslot : *rightslot;
    if (rightempty ? leftlent : rightlent) referencepoint(&kept);
    owncell(kept);
    if (!(rightempty ? rightlent : leftlent)) dereferencepoint(rightempty ? rightslot : leftslot);
    *leftslot = kept;
    *spp = leftslot;
}

// Whether two arrays of one rank have one shape.
inline bool sameshape(const pointer& left, const pointer& right) {
    if (left.elements != right.elements || !left.shape_pointer || !right.shape_pointer) return false;
    for (int32_t axis = right.rank - 1; axis >= 0; --axis)
        if (left.shape_pointer[axis].Integer.number != right.shape_pointer[axis].Integer.number) return false;
    return true;
}

/* The pair frame: one call of a scalar function on the two values on top of
 * the stack, as far as it does not depend on the function. The frame takes
 * the operands and checks them, pairs them (a scalar-like operand extended
 * over the other, or two arrays of one shape), chooses the block that
 * receives the result (an operand's block that its operand alone holds,
 * where the walk may write over it; where it may not, a new block written
 * as over that operand's cells; else a new one: resultblock), and at the end
 * writes the result descriptor over the left slot and gives back what the
 * operands held; on an error it gives back what the call made, so that both
 * operands are as they came. The walks between are the function's own (dyadiccall,
 * circularcall): they write elems cells from dtp on, as over an operand's
 * cells when asinplace, keep resultp at the first cell not done whenever an
 * error may leave them, and collect the kinds written in Has. */
struct pairframe : nestedframe {
    pointer* leftslot;
    pointer* rightslot;
    pointer left, right;            // the operands as they came
    uint32_t compatibility = 0;     // the operands' type_details together, and SAMERANK
    bool rightscalar = false;       // a scalar and an array: the right operand is the scalar
    bool newalloc = false;          // the result has a new block
    bool asinplace = false;         // the walk writes as over an operand's cells (resultblock)
    pointer* takenslot = nullptr;   // the slot whose block receives the result in place
    data* resultp = nullptr;        // result cursor; on the error path: the first cell not done
    data* dtp = nullptr;            // the first result cell
    uint32_t elems = 0;             // the result's cells
    uint32_t Has = 0;               // kinds of the result cells written, and STRUCTURED
    bool leftlent = false, rightlent = false;  // an operand lent by a nested pair (nestedloan)
    // A scalar and a shared array of nested values: the walk over it may let
    // the array's copy give back, pair by pair, the references it holds on
    // its leading nested cells (givingback), and givenback counts them; the
    // end gives back the rest, and an error takes them again.
    bool givingback = false;
    uint32_t givenback = 0;

    // Takes the two operands from the top of the stack and checks them
    // before anything is touched: cells that are not values (functions,
    // names, labels) have blocks of other kinds and are refused, as are
    // operands that do not conform or carry a kind the function rejects.
    // False when an empty operand has settled the call (keepnonempty).
    bool takeoperands(uint32_t reject) {
        rightslot = *spp;
        leftslot = rightslot - 1;
        if (nestedloan.rightslot == rightslot) {
            leftlent = nestedloan.left;
            rightlent = nestedloan.right;
        }
        nestedloan = {};
        sp = rightslot;
        left = *leftslot;
        right = *rightslot;
        if (left.rank < 0 || right.rank < 0) [[unlikely]]
            reportandjump(17);
        if (emptyoperand(left, right) != emptyside::neither) [[unlikely]] {
            keepnonempty(spp, leftlent, rightlent);
            return false;
        }
        if (!left.data_pointer || !right.data_pointer) [[unlikely]]
            reportandjump(991);
        compatibility = left.type_details | right.type_details;
        if (left.rank == right.rank) compatibility |= SAMERANK;
        if (!(compatibility & (SAMERANK | ISSCALAR | ISONEELEMENT)) || (compatibility & reject)) [[unlikely]]
            reportandjump(17);
        return true;
    }

    // A scalar-like operand is extended over the other one.
    bool scalarpair() const { return compatibility & (ISSCALAR | ISONEELEMENT); }

    /* A scalar and an array. */

    // The right operand is the scalar when it is scalar-like; the result has
    // the array's cells.
    void extendscalar() {
        rightscalar = right.type_details & (ISSCALAR | ISONEELEMENT);
        elems = arrayoperand().elements;
    }
    const pointer& scalaroperand() const { return rightscalar ? right : left; }
    const pointer& arrayoperand() const { return rightscalar ? left : right; }

    // The array's block receives the result when its operand alone holds it
    // (a lent operand holds nothing), as resultblock says.
    bool scalarlent() const { return rightscalar ? rightlent : leftlent; }
    bool arraylent() const { return rightscalar ? leftlent : rightlent; }
    template <class Overwritable>
    void scalarresultblock(Overwritable overwritable) {
        data* block = arrayoperand().data_pointer;
        const bool free = blockcount(block) == 1 && !arraylent();
        resultblock(free ? block : nullptr, rightscalar ? leftslot : rightslot, overwritable);
    }

    // The result descriptor is the array's. A true scalar on the left of a
    // one-element array on the right makes a one-element vector on the right
    // operand's shape block, which then moves into the result; otherwise the
    // scalar's shape block is given back once the result is in place.
    void finishscalars() {
        pointer result = arrayoperand();
        const bool shapemoved = rightscalar && (right.type_details & ISONEELEMENT) && (left.type_details & ISSCALAR);
        if (shapemoved) {
            result.shape_pointer = right.shape_pointer;
            result.type_details = (result.type_details & ~uint32_t(ISSCALAR)) | ISONEELEMENT;
            result.rank = 1;
            result.element.depth = 1;
        }
        if (shapemoved ? rightlent : arraylent()) holdblock(result.shape_pointer);
        placeresult(result);

        if (!shapemoved && !scalarlent()) {
            pointer scalarcopy = scalaroperand();
            releaseblock(scalarcopy.shape_pointer);
        }
        if (!scalarlent()) releasedata(scalaroperand());
        if (newalloc && !arraylent()) {
            pointer arraycopy = arrayoperand();
            if (givenback == elems) {
                releaseblock(arraycopy.data_pointer);  // what its cells hold is given back already
            } else {
                takeback();
                releasedata(arraycopy);
            }
        }
    }

    // Whether the array of a scalar walk may give back the references its
    // copy holds on its nested cells as the walk goes: others hold its block
    // too (so that what the cells hold stays alive, and can be taken again),
    // and the result is built aside.
    bool maygiveback() const {
        const pointer& array = arrayoperand();
        return newalloc && !arraylent() && array.rank > SCALAR && blockcount(array.data_pointer) > 1;
    }

    // The array's copy takes again the references it gave back.
    void takeback() {
        retakenested(arrayoperand().data_pointer, givenback);
        givenback = 0;
    }

    /* Two arrays. */

    // Two arrays pair by position: they must have one shape (17).
    void conform() {
        if (!sameshape(left, right)) [[unlikely]]
            reportandjump(17);
        elems = right.elements;
    }

    // The left operand's block receives the result when its operand alone
    // holds it, else the right one's, as resultblock says; where both may,
    // preferright takes the right one (a function whose in-place cells keep
    // their own blocks prefers the operand that has such cells).
    template <class Overwritable>
    void pairresultblock(bool preferright, Overwritable overwritable) {
        const bool leftfree = blockcount(left.data_pointer) == 1 && !leftlent,
                   rightfree = blockcount(right.data_pointer) == 1 && !rightlent;
        if (leftfree && !(rightfree && preferright)) resultblock(left.data_pointer, leftslot, overwritable);
        else if (rightfree) resultblock(right.data_pointer, rightslot, overwritable);
        else resultblock(nullptr, nullptr, overwritable);
    }

    // The result descriptor is the right operand's; the left one's shape
    // block is given back, and each operand's data unless it holds the result
    // (a lent operand gives back nothing, and its shape block is held for the
    // result).
    void finisharrays() {
        pointer result = right;
        if (rightlent) holdblock(result.shape_pointer);
        placeresult(result);

        if (!leftlent) {
            pointer leftcopy = left;
            releaseblock(leftcopy.shape_pointer);
        }
        if (takenslot != leftslot && !leftlent) releasedata(left);
        if (takenslot != rightslot && !rightlent) releasedata(right);
    }

    /* Whether a walk may write over an operand's block: only where no cell
     * can fail once the first is written, since the cells written cannot be
     * put back. A walk over a mixed or nested operand may meet a pair that
     * is refused, a nested pair that fails or a block that is refused at any
     * cell, so it never does. A walk over homogeneous operands has its pair
     * settled before its first write and may, except where results need
     * storage of their own part way: octonion results (octonions: the pair
     * may give them) only over octonion cells each with its own block. An
     * interrupt does not come inside such a walk. Where the walk may not,
     * its result is built aside (resultblock). */
    bool overwritableby(bool octonions, const data* block) const { return !octonions || octonionsown(block, elems); }
    static bool octonionsown(const data* cells, uint32_t n) {
        for (const data* end = cells + n; cells != end; ++cells)
            if (cells->head.type != OCTONION || !cells->Subarray.pointer || blockcount(cells->Subarray.pointer) != 1)
                return false;
        return true;
    }

    /* How a loop over a homogeneous operand writes its result: over the
     * operand's cells, into a fresh block, or streamed into a fresh block too
     * large for the caches (numbers only: the common case, and the cells that
     * fill no other block). */
    enum class writing { inplace, fresh, streamed };

    // A loop may stream its cells only when it reads integers and reals,
    // whose results own no block.
    template <uint32_t... Types>
    static constexpr bool streamable = ((Types == INTEGER || Types == REAL) && ...);

    // Runs the walk with this call's way of writing as a compile-time
    // constant; Streamable: the walk writes cells that may be streamed.
    template <bool Streamable, class Walk>
    void withwriting(Walk walk) {
        if (asinplace) return walk(std::integral_constant<writing, writing::inplace>{});
        if constexpr (Streamable)
            if (size_t(elems) * sizeof(data) >= STREAMBYTES)
                return walk(std::integral_constant<writing, writing::streamed>{});
        walk(std::integral_constant<writing, writing::fresh>{});
    }

    // One result cell as a loop of this way of writing stores it:
    // store(cell, inplace) writes the element's value over a cell (an
    // operand's own when inplace); a streamed cell is built whole first.
    // The loops hand it a store that must be inlined (always_inline), or the
    // rule would be a call per cell.
    template <writing Writing, class Store>
    [[gnu::always_inline]] static void writecell(data& out, Store store) {
        if constexpr (Writing == writing::streamed) {
            data cell;
            std::memset(&cell, 0, sizeof cell);
            store(cell, false);
            streamcell(out, cell);
        } else {
            store(out, Writing == writing::inplace);
        }
    }

    /* The error path: gives back the operands pushed for a nested pair and a
     * new result block with what its finished cells own, so that both
     * operands are as they came. A walk writes over an operand's block only
     * where no cell can fail once the first is written; should one fail
     * there all the same, the operand's descriptor learns the kinds of the
     * results written, and its slot is recorded as half-changed, for the
     * level-0 error exit to discard (markhalfchanged). */
    void abandoncall() {
        releasepushed();
        if (givenback) takeback();
        if (newalloc) {
            for (data* cell = dtp; cell < resultp; ++cell)
                if (ownsanything(*cell)) dropcontents(*cell);
            releaseblock(dtp);
        } else if (takenslot && resultp > dtp) [[unlikely]] {
            uint32_t kinds = 0;
            for (const data* cell = dtp; cell < resultp; ++cell)
                kinds |= cell->head.type == SUBARRAY ? uint32_t(STRUCTURED | ISSTRUCTURE) : kindbit(cell->head.type);
            takenslot->type_details |= kinds | (takenslot->elements > 1 ? uint32_t(COMPLEXED) : 0u);
            markhalfchanged(takenslot);
        }
    }

private:
    // The block that receives the result, given the block of the operand that
    // alone holds it (null: none) and its slot. The walk writes over that
    // block when it may (overwritable); otherwise it builds the result aside,
    // in a new block whose cells first take the qualifiers of the operand's
    // cells, so that the rules keep them as in place and the result is the
    // one in place would give; the operand gives its block back only once
    // the result is whole. Without such an operand: a new block.
    template <class Overwritable>
    void resultblock(data* block, pointer* slot, Overwritable overwritable) {
        if (!block) {
            freshresult();
        } else if (overwritable(static_cast<const data*>(block))) {
            takeover(block, slot);
        } else {
            freshresult();
            asinplace = true;
            for (uint32_t i = 0; i < elems; ++i) {
                data& cell = dtp[i];
                std::memset(static_cast<void*>(&cell), 0, sizeof cell);
                cell.head.type = INTEGER;
                cell.head.subtype = block[i].head.subtype;
                cell.head.subdetail = static_cast<uint16_t>(block[i].head.subdetail & ~NAMED);
            }
        }
    }

    // A new result block of elems cells, every cell of which the walk writes.
    void freshresult() {
        resultp = static_cast<data*>(getblockraw(size_t(elems) * sizeof(data)));
        newalloc = true;
        dtp = resultp;
    }
    void takeover(data* block, pointer* slot) {
        resultp = block;
        takenslot = slot;
        dtp = resultp;
        asinplace = true;
    }

    // The result over the left slot, its kinds rebuilt from those written,
    // the stack one cell lower, the work counted. Every cell of the block
    // is the engine's own, with no name: it is plain unless it holds nested
    // values or octonions.
    void placeresult(pointer& result) {
        setresultkinds(result, Has, compatibility);
        markplain(dtp, !(Has & OWNINGKINDS));
        result.data_pointer = dtp;
        *leftslot = result;
        *spp = leftslot;
        operations += static_cast<double>(result.elements);
    }
};

// One call of a scalar function on the pair on top of the stack: Call (a
// pairframe) takes its operands and walks them with its scalars() or
// arrays(). An error that passes through leaves both operands on the stack:
// the call gives back what it made, and a refusal of an element by its rule
// (refuseelement) is reported with the call's stack pointer and cell.
template <class Call>
void runpair(Call& call, uint32_t reject) {
    if (!call.takeoperands(reject)) [[unlikely]]
        return;
    try {
        if (call.scalarpair()) call.scalars();
        else call.arrays();
    } catch (const elementrefusal& refusal) {
        call.abandoncall();
        call.reportandjump(refusal.number);
    } catch (...) {
        call.abandoncall();
        throw;
    }
}

#endif
