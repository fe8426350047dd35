// runs.h: the geometry of the two reductions and the fold through the
// dyadic scalar functions.
//
// A reduction folds the runs of its argument: REDUCE the runs along shape
// cell 0 (L adjacent cells), REDUCELASTAXIS the runs along the last shape cell
// (L cells N apart, N being the number of runs). The axis policies below say
// where a run lies; everything else is written once, as templates over the
// axis and the direction of the fold.
//
// The fold through a dyadic function pushes the accumulator and the next cell
// of a run above the argument and calls the function with the ordinary dyadic
// contract (right operand on top, result in the left operand's cell, stack
// pointer one cell lower). What must hold:
//   - the argument and every block it points to come out unchanged: a pushed
//     nested value carries a reference of its own, and a pushed plain cell is
//     a copy in a one-cell block of the fold's own, with an octonion block of
//     its own and without the argument's name;
//   - no block is released twice: the one-cell blocks go round between the
//     fold and the called function. The plain right operand's block is lent
//     with an extra reference, so that the function's release of its operand
//     leaves it to the fold, which pushes the next cell into it; the left
//     operand's block is given away, and the function writes its result there.
//     So a fold of plain cells allocates nothing per element.
#ifndef QUENTH_REDUCTION_RUNS_H
#define QUENTH_REDUCTION_RUNS_H

#include <cstdint>
#include <cstring>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/structures.h"
#include "number/elements.h"
#include "report/exception.h"
#include "storage/references.h"

// REDUCE: run j is the L cells j*L ... j*L + L - 1.
struct FirstAxis {
    static uint32_t axis(const pointer*) { return 0; }
    static data* runstart(data* first, uint32_t run, uint32_t length, uint32_t) {
        return first + size_t(run) * length;
    }
    static size_t runstep(uint32_t length) { return length; }  // from one run's first cell to the next's
    static size_t stride(uint32_t) { return 1; }
    // The result's shape cells: the argument's cells 1 ... r-1.
    static uint32_t keptfrom() { return 1; }
};

// REDUCELASTAXIS: run j is the cells j, j + N, ..., j + (L-1)*N.
struct LastAxis {
    static uint32_t axis(const pointer* value) { return uint32_t(value->rank) - 1; }
    static data* runstart(data* first, uint32_t run, uint32_t, uint32_t) { return first + run; }
    static size_t runstep(uint32_t) { return 1; }
    static size_t stride(uint32_t runs) { return runs; }
    // The result's shape cells: the argument's cells 0 ... r-2.
    static uint32_t keptfrom() { return 0; }
};

// One reduction in progress: what the driver hands its folding paths.
struct reductionwork {
    pointer* sp;            // the argument's cell on top of the stack, unchanged until the end
    pointer* pc;
    pointer* quads;
    data* first;            // the argument's first cell
    uint32_t iterations;    // L, cells per run, at least 1
    uint32_t cycles;        // N, runs and result cells, at least 1
    data* result;           // the result's block of N cells, not yet attached
    uint32_t writtenfrom;   // result cells [writtenfrom, writtento) are written and own
    uint32_t writtento;     // what they point to; a failed fold releases just these
    uint32_t Has;           // element kinds of the result cells
};

// Releases the result block of a failed reduction: the written cells with what
// they own, then the block. The cells not written are made to own nothing.
inline void discardresult(reductionwork& work) {
    if (!work.result) return;
    for (uint32_t j = 0; j < work.cycles; ++j) {
        if (j >= work.writtenfrom && j < work.writtento) continue;
        work.result[j].head.type = INTEGER;
        work.result[j].head.subdetail = 0;
    }
    dereferencedataelems(work.result, work.cycles);
    releaseblock(work.result);
}

/* Runs of one cell. */

// Each run is one cell and calls no function: the cell is the run's value
// whole, its subtype, qualifiers and name kept, with references of its own.
// An enclosed scalar gives its own cell; a nested array stays a nested
// element. Along either axis, run j is the argument's cell j.
inline void keepsinglecells(reductionwork& work) {
    work.writtenfrom = work.writtento = 0;
    for (uint32_t j = 0; j < work.cycles; ++j) {
        const data* cell = work.first + j;
        uint32_t type = cell->head.type;
        uint32_t kinds = kindbit(type) & HAS;
        if (type == SUBARRAY) {
            const pointer* nested = static_cast<const pointer*>(cell->Subarray.pointer);
            if (!nested) [[unlikely]]
                exceptionthrow(991, &work.sp, work.pc);
            const data* own = nested->rank == 0 ? nested->data_pointer : nullptr;
            const uint32_t owntype = own ? own->head.type : 0;
            if (own && (owntype == SUBARRAY || (owntype >= ASCII && owntype <= OCTONION))) {
                cell = own;
                kinds = kindbit(owntype) & HAS;
            } else {
                kinds = nested->type_details & HAS;
            }
        } else if (type < ASCII || type > OCTONION) [[unlikely]] {
            exceptionthrow(162, &work.sp, work.pc);  // as when it is pushed for a function
        }
        sharecells(work.result + j, cell, 1);
        work.Has |= kinds;
        work.writtento = j + 1;
    }
}

/* The fold through a dyadic function. */

// The fold's own one-cell blocks (count 1, held by nobody else). A spare cell
// owns nothing, or is an unnamed OCTONION cell that owns its block, kept for
// the next octonion pushed.
struct spareblocks {
    static constexpr int MOST = 4;
    data* block[MOST];
    int count;
};

inline bool ownsoctonion(const data* cell) {
    return cell->head.type == OCTONION && !(cell->head.subdetail & NAMED) && cell->Subarray.pointer;
}

// A cell of the fold's own block may give its octonion block to the next push;
// anything else that it owns is released.
inline void emptyspare(data* block) {
    if (ownsoctonion(block)) return;
    dereferencedataelems(block, 1);
    block->head.type = INTEGER;
    block->head.subdetail = 0;
}

inline void givespare(spareblocks& spares, data* block) {
    emptyspare(block);
    if (spares.count < spareblocks::MOST) {
        spares.block[spares.count++] = block;
        return;
    }
    dereferencedataelems(block, 1);
    releaseblock(block);
}

inline data* takespare(spareblocks& spares) {
    if (spares.count > 0) {
        data* block = spares.block[--spares.count];
        markplain(block, false);  // it takes a cell of any kind now
        return block;
    }
    data* block = static_cast<data*>(getblockraw(sizeof(data)));
    std::memset(block, 0, sizeof(data));
    block->head.type = INTEGER;
    return block;
}

inline void freespares(spareblocks& spares) {
    while (spares.count > 0) {
        data* block = spares.block[--spares.count];
        dereferencedataelems(block, 1);
        releaseblock(block);
    }
}

// Writes the pushed form of the argument cell `cell` into the stack cell `slot`.
// Before anything changes, a cell that no dyadic function takes is refused:
// copied into a block of its own, a file handle or a code cell would be closed
// or released by the function while the argument still holds it.
inline void pushcell(pointer* slot, const data* cell, spareblocks& spares, reductionwork& work) {
    uint32_t type = cell->head.type;
    if (type == SUBARRAY) {
        const pointer* nested = static_cast<const pointer*>(cell->Subarray.pointer);
        if (!nested) [[unlikely]]
            exceptionthrow(991, &work.sp, work.pc);
        *slot = *nested;
        referencepoint(slot);
        return;
    }
    if (type < ASCII || type > OCTONION) [[unlikely]]
        exceptionthrow(162, &work.sp, work.pc);
    data* block = takespare(spares);
    octonion* own = nullptr;
    if (type == OCTONION) {
        if (ownsoctonion(block)) {
            own = static_cast<octonion*>(block->Subarray.pointer);
        } else {
            try {
                own = static_cast<octonion*>(getblockraw(sizeof(octonion)));
            } catch (const ErrorJump&) {
                givespare(spares, block);  // the cell's block is the fold's still
                throw;
            }
        }
        const octonion* components = static_cast<const octonion*>(cell->Subarray.pointer);
        if (components) *own = *components;
        else *own = octonion{};
    } else if (ownsoctonion(block)) {
        releaseblock(block->Subarray.pointer);
    }
    *block = *cell;
    if (type == OCTONION) block->Subarray.pointer = own;
    if (block->head.subdetail & NAMED) {  // the name stays with the argument
        block->head.subdetail &= ~NAMED;
        if (type != QUATERNION) block->Integer.name_pointer = nullptr;
    }
    *slot = summation;
    slot->type_details = ISSCALAR | (kindbit(type) & HAS);
    slot->data_pointer = block;
}

// Calls the function on the two cells at top - 1 (left) and top (right); the
// result is left at top - 1. The right operand's one-cell block, when the
// operand owns it alone, is lent with an extra reference and comes back to
// the spares. Every step is a safe point for a pending interrupt, which the
// fold meets as a step whose function failed with its operands whole.
inline void callonpair(dyadicfunction function, pointer* top, spareblocks& spares,
                         reductionwork& work, data*& lent) {
    lent = nullptr;
    pollinterrupt();
    if (top->rank == 0 && top->data_pointer && blockcount(top->data_pointer) == 1) {
        lent = top->data_pointer;
        holdblock(lent);
    }
    pointer* stack = top;
    function(&stack, work.pc, work.quads);
    if (!lent) return;
    data* block = lent;
    lent = nullptr;
    if (top[-1].data_pointer != block && blockcount(block) == 1) givespare(spares, block);
    else releaseblock(block);  // taken over by the result, or still held: drop the loan only
}

// Moves the value left in `slot` into the result cell `cell`. An array becomes
// a nested element; a scalar gives its cell, whose storage passes to the result
// when the scalar's block was its own, and is copied with references of its own
// when the block is shared (an enclosed scalar of the argument).
inline void storerunvalue(data* cell, pointer* slot, spareblocks& spares, reductionwork& work) {
    data* block = slot->data_pointer;
    uint32_t type = block ? block->head.type : 0;
    bool shared = block && blockcount(block) != 1;
    bool plain = type == SUBARRAY || (type >= ASCII && type <= OCTONION);
    if (slot->rank != 0 || !block || (shared && !plain)) {
        pointer* nested = static_cast<pointer*>(getblockraw(sizeof(pointer)));
        *nested = *slot;  // the references move into the block
        std::memset(cell, 0, sizeof(data));
        cell->Subarray.type = SUBARRAY;
        cell->Subarray.pointer = nested;
        work.Has |= slot->type_details & HAS;
        return;
    }
    *cell = *block;
    work.Has |= (kindbit(type) & HAS);
    if (!shared) {
        // The cell's storage now belongs to the result cell.
        block->head.type = INTEGER;
        block->head.subdetail = 0;
        givespare(spares, block);
        return;
    }
    if (cell->head.subdetail & NAMED) {
        cell->head.subdetail &= ~NAMED;
        if (type != QUATERNION) cell->Integer.name_pointer = nullptr;
    }
    if (type == OCTONION) {
        octonion* own = static_cast<octonion*>(getblockraw(sizeof(octonion)));
        const octonion* components = static_cast<const octonion*>(block->Subarray.pointer);
        *own = components ? *components : octonion{};
        cell->Subarray.pointer = own;
    } else if (type == SUBARRAY) {
        referencedataelems(cell, 1);
    }
    releaseblock(slot->data_pointer);
}

// Folds every run through `function`, each in the given direction, and writes
// the N result cells. The argument stays as it is. On a failure the fold's own
// blocks and the values it pushed are released before the jump goes on. A
// dyadic function that fails leaves both its operands in their cells, as valid
// values (it keeps them for the user at the top of the stack), so the two
// cells the fold pushed for it are released then too.
template <class Axis, Fold Direction>
void foldbyfunction(reductionwork& work, dyadicfunction function) {
    pointer* const accumulator = work.sp + 1;
    if (work.sp >= stacktop) [[unlikely]]  // the fold uses the two cells above the top
        exceptionthrow(806, &work.sp, work.pc);
    const uint32_t L = work.iterations, N = work.cycles;
    const size_t stride = Axis::stride(N);
    spareblocks spares{};
    data* lent = nullptr;
    unsigned live = 0;          // bit k: the cell accumulator + k holds a pushed value
    work.writtenfrom = work.writtento = Direction == Fold::LeftToRight ? 0 : N;
    try {
        for (uint32_t done = 0; done < N; ++done) {
            if constexpr (Direction == Fold::LeftToRight) {
                uint32_t run = done;
                const data* cell = Axis::runstart(work.first, run, L, N);
                pushcell(accumulator, cell, spares, work);
                live = 1;
                for (uint32_t i = 1; i < L; ++i) {
                    cell += stride;
                    pushcell(accumulator + 1, cell, spares, work);
                    live = 3;
                    callonpair(function, accumulator + 1, spares, work, lent);
                    live = 1;
                }
                storerunvalue(work.result + run, accumulator, spares, work);
                live = 0;
                work.writtento = run + 1;
            } else {
                uint32_t run = N - 1 - done;
                const data* cell = Axis::runstart(work.first, run, L, N) + (L - 1) * stride;
                pushcell(accumulator, cell, spares, work);
                live = 1;
                for (uint32_t i = 1; i < L; ++i) {
                    cell -= stride;
                    accumulator[1] = accumulator[0];  // the earlier cell is the left operand
                    live = 2;
                    pushcell(accumulator, cell, spares, work);
                    live = 3;
                    callonpair(function, accumulator + 1, spares, work, lent);
                    live = 1;
                }
                storerunvalue(work.result + run, accumulator, spares, work);
                live = 0;
                work.writtenfrom = run;
            }
        }
    } catch (const ErrorJump&) {
        if (lent) releaseblock(lent);
        if (live & 1) dereferencepoint(accumulator);
        if (live & 2) dereferencepoint(accumulator + 1);
        freespares(spares);
        throw;
    }
    freespares(spares);
}

#endif
