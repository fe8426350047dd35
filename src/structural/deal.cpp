// deal.cpp: DEAL, k different integers drawn from the n that start at #IO.
//
// The range n is the left argument, the count k the right one; both are
// single values. The two are exchanged on the stack first, so that a refusal
// leaves the range on top and the count below it, and the result is built
// in the count's slot. Each value is drawn from the process's one random
// generator, and drawn again while it equals an earlier one; a map of the
// values drawn so far makes that test one look-up, so that a deal of many
// values from a range not much larger stays linear in the draws, and a deal
// of a few values from a large range needs storage for the few alone.
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/structures.h"
#include "number/arithmetics.h"
#include "number/draws.h"
#include "number/elements.h"
#include "structural/selections.h"

namespace {

using namespace selections;

// The whole number a REAL stands for: within #CT of an integer (the nearer
// one below is tried first), no larger than the INTEGER bound. 0, or the
// error to report.
int wholenumber(double x, double tolerance, int64_t& whole) {
    if (!(x >= 0.0)) return 42;  // negative, or not a number
    double value;
    if (x <= MAXLONG && std::floor(x) == std::ceil(x - tolerance)) value = std::floor(x);
    else if (std::ceil(x) == std::floor(x + tolerance)) value = std::ceil(x);
    else return 42;
    if (value > MAXLONG) return 144;
    whole = static_cast<int64_t>(value);
    return 0;
}

bool single(const pointer* value) {
    return value->rank >= SCALAR && (value->type_details & (ISSCALAR | ISONEELEMENT)) && value->data_pointer;
}

// The range and the count a deal is made of: 0, or the error to report.
int dealing(const pointer* range, const pointer* count, double tolerance, int64_t& n, int64_t& k) {
    const data* r = range->data_pointer;
    const data* c = count->data_pointer;
    if ((range->type_details & count->type_details & HASINTEGER) && r->head.type == INTEGER &&
        c->head.type == INTEGER && r->Integer.number >= 0 && c->Integer.number >= 0) {
        n = r->Integer.number;
        k = c->Integer.number;
        return 0;
    }
    // No deal is defined for integers below 0, characters, nested values or
    // hypercomplex numbers.
    if (r->head.type != REAL) return 144;
    if (int error = wholenumber(r->Real.number, tolerance, n)) return error;
    switch (c->head.type) {
    case INTEGER:
        k = c->Integer.number;
        return k < 0 ? 42 : 0;
    case REAL:
        return wholenumber(c->Real.number, tolerance, k);
    default:
        return 144;
    }
}

// The offsets drawn so far, whichever map is smaller: a bit for every offset
// of the range, or an open hash table of the offsets themselves (each stored
// plus one, 0 marking a free slot) at most half full.
struct drawnoffsets {
    uint64_t* bits = nullptr;
    uint32_t* slots = nullptr;
    uint32_t mask = 0;

    drawnoffsets(uint32_t n, uint32_t k) {
        const size_t bitmap = (size_t(n) + 63) / 64 * sizeof(uint64_t);
        size_t capacity = 16;
        while (capacity < size_t(k) * 2) capacity *= 2;
        if (capacity * sizeof(uint32_t) < bitmap) {
            slots = static_cast<uint32_t*>(getblock(capacity * sizeof(uint32_t)));
            mask = static_cast<uint32_t>(capacity - 1);
        } else {
            bits = static_cast<uint64_t*>(getblock(bitmap));
        }
    }

    // Marks offset as drawn; false when it was drawn before.
    bool take(uint32_t offset) {
        if (bits) {
            if (bits[offset / 64] >> (offset % 64) & 1) return false;
            bits[offset / 64] |= uint64_t(1) << (offset % 64);
            return true;
        }
        for (uint32_t at = (offset * 0x9E3779B1u) & mask;; at = (at + 1) & mask) {
            if (slots[at] == offset + 1) return false;
            if (slots[at] == 0) {
                slots[at] = offset + 1;
                return true;
            }
        }
    }

    void give() {
        if (bits) releaseblock(bits);
        else releaseblock(slots);
    }
};

// k different offsets below n into k fresh cells, each #IO more: INTEGER
// cells, or REAL ones where the range reaches beyond the 32-bit integers
// (a #IO near 2^31), so that no value wraps round to a negative one.
// The divisor is 2^31, just above every number the generator gives, for
// any #IO: every draw lies below n, and every offset below n can be drawn.
// (Grown with #IO, as 2^31 - 1 + #IO, it would leave the top offsets out
// for a large #IO, and a deal of the whole range would draw for ever; with
// #IO 1 the two are the same divisor.)
void draw(data* cells, uint32_t n, uint32_t k, int32_t origin, bool real) {
    const double divisor = 2147483648.0;
    drawnoffsets drawn(n, k);
    for (uint32_t i = 0; i < k; ++i) {
        uint32_t offset;
        do offset = static_cast<uint32_t>(std::trunc(double(n) * monadicdraw() / divisor));
        while (!drawn.take(offset));
        data& cell = cells[i];
        const int64_t value = origin + int64_t(offset);
        if (real) {
            cell.Real.type = REAL;
            cell.Real.subtype = _GENERIC_;
            cell.Real.subdetail = 0;
            cell.Real.number = double(value);
        } else {
            cell.Integer.type = INTEGER;
            cell.Integer.subtype = _GENERIC_;
            cell.Integer.subdetail = 0;
            cell.Integer.number = static_cast<int32_t>(value);
            cell.Integer.name_pointer = nullptr;
        }
    }
    drawn.give();
}

// Whether the values of a deal from n numbers at origin leave the integers.
bool beyondintegers(int64_t n, int32_t origin) { return n > 0 && origin + n - 1 > 2147483647; }

}  // namespace

refusal deal(pointer** spp, pointer* pc, pointer* quads) {
    pointer* range = *spp;
    pointer* count = range - 1;
    const pointer exchanged = *range;
    *range = *count;
    *count = exchanged;
    // A refusal, or storage refused, puts the operands back in their order.
    struct exchangedback {
        pointer *one, *other;
        bool dealt = false;
        ~exchangedback() { if (!dealt) std::swap(*one, *other); }
    } back{range, count};
    if (!single(range) || !single(count)) return refuse(42, *spp, pc);
    int64_t n = 0, k = 0;
    if (int error = dealing(range, count, comparisontolerance(quads), n, k)) return refuse(error, *spp, pc);
    if (k > n) return refuse(43, *spp, pc);

    // Nothing is refused from here on. Storage may still run out: the
    // operands then stay as a refusal leaves them.
    const uint32_t dealtcount = static_cast<uint32_t>(k);
    data* shape = count->rank == VECTOR && blockcount(count->shape_pointer) == 1 ? count->shape_pointer
                                                                                 : vectorshape(0);
    data* cells = nullptr;
    const int32_t origin = readio(quads);
    const bool real = beyondintegers(n, origin);
    try {
        if (dealtcount) {
            cells = static_cast<data*>(getblockraw(size_t(dealtcount) * sizeof(data)));
            draw(cells, static_cast<uint32_t>(n), dealtcount, origin, real);
            markplain(cells);
        }
    } catch (const ErrorJump&) {
        if (cells) releaseblock(cells);
        if (shape != count->shape_pointer) releaseblock(shape);
        throw;
    }
    shape->Integer.number = static_cast<int32_t>(dealtcount);
    back.dealt = true;
    dereferencepoint(range);
    *spp = count;
    dropcells(count);
    if (shape != count->shape_pointer) releaseblock(count->shape_pointer);
    *count = pointer{};
    count->rank = VECTOR;
    count->shape_pointer = shape;
    count->element.depth = 1;
    count->elements = dealtcount;
    count->data_pointer = cells;
    count->type_details = ISPROBABLE | ISVECTOR |
                          (dealtcount == 0 ? uint32_t(ISEMPTY)
                                           : (real ? HASREAL : HASINTEGER) | (dealtcount == 1 ? ISONEELEMENT : 0u));
    count->Named_Union.Processor_Domain[1] = dealtcount ? dealtcount - 1 : 0;
    operations += static_cast<double>(dealtcount);
    return refusal::none;
}
