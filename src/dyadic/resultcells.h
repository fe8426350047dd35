// resultcells.h: how the scalar engines write a result cell: the store of
// an element rule's value over a new or a reused cell, the engine's one
// integer-overflow step, and the dispatch of a pair of cell types to the rule
// compiled for it. The dyadic engine, CIRCULAR and the fold of plain runs
// write their cells through these.
#ifndef QUENTH_DYADIC_RESULTCELLS_H
#define QUENTH_DYADIC_RESULTCELLS_H

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/structures.h"
#include "dyadic/policy.h"
#include "number/arithmetics.h"
#include "number/cellstores.h"
#include "number/elements.h"
#include "storage/references.h"

/* Storing results.
 *
 * A result cell is either a cell of a new block (its old bytes mean nothing)
 * or, when an operand's block is reused, the operand cell itself, whose value
 * the rule has already read. What such a cell owns (a name, an octonion block,
 * a nested value) is released when the result replaces it, never before the
 * replacement is certain: a block that must be allocated first is allocated
 * first. Every payload word that a reader may take for a pointer (the name
 * slot) is written, so that a new block need not be cleared. */

// Releases what a reused operand cell owns, before a result overwrites it.
[[gnu::noinline]] inline void dropcontents(data& cell) {
    releasecell(&cell);
    cell.head.subdetail = static_cast<uint16_t>(cell.head.subdetail & ~NAMED);
}

// The subtype and subdetail a result cell gets.
[[gnu::always_inline]] inline void resultqualifiers(const data& out, qualifiers qualified, bool inplace,
                                                    uint16_t& subtype, uint16_t& subdetail) {
    if (qualified.given) {
        subtype = qualified.subtype;
        subdetail = qualified.subdetail;
    } else if (inplace) {
        subtype = out.head.subtype;
        subdetail = static_cast<uint16_t>(out.head.subdetail & ~NAMED);
    } else {
        subtype = _GENERIC_;
        subdetail = MUTABLE;
    }
}

// An OCTONION result: the overwritten cell keeps its own block when the cell
// is an operand's OCTONION cell and nothing else holds the block; otherwise
// the cell gets a new block.
[[gnu::noinline]] inline void storeoctonion(data& out, const elementresult& value, bool inplace) {
    void* block;
    if (inplace && out.head.type == OCTONION && out.Subarray.pointer && blockcount(out.Subarray.pointer) == 1) {
        block = out.Subarray.pointer;
        if (out.head.subdetail & NAMED) releaseblock(out.Subarray.name_pointer);
    } else {
        block = getblockraw(sizeof(octonion));  // may raise 27: the cell is still whole
        if (inplace) dropcontents(out);
    }
    std::memcpy(block, value.part, sizeof(octonion));
    out.Subarray.pointer = block;
    out.Subarray.name_pointer = nullptr;
}

[[gnu::always_inline]] inline void storeresult(data& out, const elementresult& value, bool inplace,
                                               uint32_t& has) {
    uint16_t subtype, subdetail;
    resultqualifiers(out, value.qualified, inplace, subtype, subdetail);
    if (value.type == OCTONION) {
        storeoctonion(out, value, inplace);
    } else {
        if (inplace && ownsanything(out)) [[unlikely]]
            dropcontents(out);
        switch (value.type) {
        case INTEGER:
            storeword(out, static_cast<uint32_t>(value.integer));
            out.Integer.name_pointer = nullptr;
            break;
        case ASCII:
            storeword(out, value.character);
            out.Ascii.name_pointer = nullptr;
            break;
        case REAL:
            out.Real.number = value.part[0];
            out.Real.name_pointer = nullptr;
            break;
        case COMPLEX:
            out.Complex.number = {value.part[0], value.part[1]};
            out.Complex.name_pointer = nullptr;
            break;
        case QUATERNION:
            out.Quaternion.number = {value.part[0], value.part[1], value.part[2], value.part[3]};
            break;
        default:
            break;
        }
    }
    storehead(out, value.type, subtype, subdetail);
    has |= kindbit(value.type);
}

// The engine's one integer-overflow step: the exact result of two INTEGER
// cells is INTEGER within plus or minus MAXLONG and REAL beyond. A result
// beyond the bound is rare in practice, so the branch is almost always taken
// the same way and the common case does no conversion to a real at all.
[[gnu::always_inline]] inline void storewidened(data& out, int64_t exact, qualifiers qualified, bool inplace,
                                                uint32_t& has) {
    if (inplace && ownsanything(out)) [[unlikely]]
        dropcontents(out);
    uint16_t subtype, subdetail;
    resultqualifiers(out, qualified, inplace, subtype, subdetail);
    if (withinintegerbound(exact)) [[likely]] {
        storehead(out, INTEGER, subtype, subdetail);
        storeword(out, static_cast<uint32_t>(exact));
        has |= HASINTEGER;
    } else {
        storehead(out, REAL, subtype, subdetail);
        storeword(out, std::bit_cast<uint64_t>(static_cast<double>(exact)));
        has |= HASREAL;
    }
    out.Integer.name_pointer = nullptr;
}

// The element rule of the pair <L, R> on two cells, stored over out: the
// exact integer combination with the engine's step beyond the bound, or the
// rule's value. Every walk of the engine and the fold of plain runs
// (scalarfunction.h) apply a pair through it.
template <class Policy, uint32_t L, uint32_t R>
[[gnu::always_inline]] inline void applyrule(const data& leftcell, const data& rightcell, data& out, bool inplace,
                                             uint32_t& has, double QuadCT) {
    if constexpr (L == INTEGER && R == INTEGER && widensintegers<Policy>)
        storewidened(out, Policy::integers(leftcell.Integer.number, rightcell.Integer.number),
                     Policy::widenedqualifiers, inplace, has);
    else
        storeresult(out, Policy::template rule<L, R>(leftcell, rightcell, QuadCT), inplace, has);
}

// Calls f with the cell type as a compile-time constant, for the types that
// element rules exist for; false for any other type.
template <class F>
inline bool withcelltype(uint32_t type, F&& f) {
    switch (type) {
    case ASCII: return f(std::integral_constant<uint32_t, ASCII>{});
    case INTEGER: return f(std::integral_constant<uint32_t, INTEGER>{});
    case REAL: return f(std::integral_constant<uint32_t, REAL>{});
    case COMPLEX: return f(std::integral_constant<uint32_t, COMPLEX>{});
    case QUATERNION: return f(std::integral_constant<uint32_t, QUATERNION>{});
    case OCTONION: return f(std::integral_constant<uint32_t, OCTONION>{});
    default: return false;
    }
}

template <class F>
inline bool withcellpair(uint32_t left, uint32_t right, F&& f) {
    return withcelltype(left, [&](auto L) { return withcelltype(right, [&](auto R) { return f(L, R); }); });
}

#endif
