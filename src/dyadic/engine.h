// engine.h: the dyadic scalar engine.
//
// Every dyadic scalar function but CIRCULAR is this engine over a policy of its
// own. The engine takes the two values on top of the stack (right on top),
// checks that they conform, extends a scalar or one-element operand over the
// other, runs the element pairs on one of six walks, rebuilds the result's
// kind flags, writes the result over the left operand's slot and lowers the
// stack by one cell. Nested elements are combined by pushing the pair above the
// stack and calling the engine again on the same stack.
//
// How a function plugs in (src/add.h and src/add.cpp are the example):
//
//     struct addition : dyadicdefaults<addition> {
//         static constexpr uint32_t reject = ISADDRESS | HASASCII | HASUNICODE;
//         static constexpr bool commutative = true;
//         static constexpr uint32_t numbers = NUMBERTYPES;
//         static constexpr characterrules characters = characterrules::none;
//         // optional: two INTEGER cells combined exactly; the engine turns a
//         // result beyond plus or minus MAXLONG into a REAL
//         static constexpr qualifiers widenedqualifiers = numberqualifiers;
//         static int64_t integers(int32_t left, int32_t right) { return int64_t(left) + right; }
//         template <uint32_t L, uint32_t R>
//         static elementresult rule(const data& left, const data& right, double QuadCT);
//     };
//     void add(pointer** spp, pointer* pc, pointer* quads) { DYADICS<addition>(spp, pc, quads); }
//
// What the policy provides:
//   reject       the type_details bits of which either operand having one is error 17
//   commutative  true: on the scalar walks the rule always gets (scalar cell, array cell),
//                whichever side the scalar came from (ties of minimum and maximum rely on
//                it); false: the rule always gets (left cell, right cell)
//   numbers      the numeric types with rules (typebit of INTEGER ... OCTONION); a pair
//                with a numeric type outside it is error 994
//   characters   none, pairs (two ASCII cells) or withintegers (an ASCII cell with an
//                INTEGER cell, either order)
//   rule<L, R>   the element rule of the pair of cell types L (left) and R (right):
//                reads the two cells and returns the result's type, value and, when it
//                sets them, its qualifiers (arithmetics.h). It never writes a cell: the
//                engine stores the value, gives an OCTONION result its block and
//                collects the result's kind. Instantiated only for the pairs that
//                hasrule<L, R>() accepts (by default pairaccepted, from numbers and
//                characters). QuadCT is the #CT of the call. A rule that refuses
//                its pair's values calls refuseelement(number): the engine reports
//                the number and jumps. A boolean result is an INTEGER 0 or 1 with
//                the qualifiers {true, _BOOLEAN_, 0}.
//   integers     optional, with widenedqualifiers: the exact combination of two INTEGER
//                cells as a 64-bit integer, in place of rule<INTEGER, INTEGER>; the
//                step to REAL beyond the integer bound is the engine's
//   classify     optional: which pairs get the rule, which recurse and which are
//                refused with which error, per walk (see `arrangement`); the default
//                below is the grid of addition and subtraction, which also serves a
//                function with character rules; a function whose refusals differ
//                (minimum's 162 for two homogeneous octonion arrays, say) hides it
//                with its own
//
// What must hold, and why the engine is written as it is:
//   - The operand slots stay as they came until the call completes: the result
//     descriptor is built from copies and written over the left slot at the
//     end, and every reference the result does not take over is released only
//     then. An error therefore leaves both operands on the stack with valid
//     references; an operand block reused in place may hold the results of the
//     positions done, and its descriptor is then widened to the kinds written.
//     A new result block and the operands pushed for a nested call are given
//     back when an error passes through.
//   - A data block is written in place only when its count is 1; an octonion
//     block only when its own count is 1 too (copies of single cells share
//     octonion blocks with a count); otherwise the cell gets a new block.
//   - Operands pushed for a nested element go above the right operand's slot,
//     so that the operands themselves are never overwritten. A nested value
//     is pushed with one reference on its data and shape blocks, which the
//     call gives back; a number rides in the permanent scalaricus cell.
//   - #CT is read at entry through comparisontolerance (elements.h), which
//     reads only a REAL or INTEGER cell that is there.
//   - The type of a homogeneous operand is looked at once per call; its loop
//     then runs the pair's rule on every cell with no type test. The walks
//     over mixed operands are the plain, generic path: the same rules through
//     a dispatch per cell (the unit tests hold the two to one answer).
//   - An empty operand (possible only inside nested values: the machine drops
//     empty operands before the call) follows the one empty-operand rule of
//     elements.h, as the machine does.
#ifndef QUENTH_DYADIC_ENGINE_H
#define QUENTH_DYADIC_ENGINE_H

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/globals.h"
#include "core/structures.h"
#include "number/arithmetics.h"
#include "number/cellstores.h"
#include "number/elements.h"
#include "report/exception.h"
#include "storage/refderef.h"

// The six walks, named by what each dispatches first (outer) and then (inner).
// A walk over a mixed operand asks classify about the outer type alone first
// (inner ANYTYPE), once per call, and then about every pair.
enum class arrangement : uint8_t {
    scalar_mixed,       // outer: the scalar's cell; inner: each array cell
    scalar_homogeneous, // outer: the array's first cell; inner: the scalar's cell
    two_mixed,          // outer: each left cell; inner: the right cell
    mixed_left,         // outer: the right (homogeneous) array's first cell; inner: each left cell
    mixed_right,        // outer: the left (homogeneous) array's first cell; inner: each right cell
    two_homogeneous,    // outer: the right array's first cell; inner: the left array's
};

// The answers of classify: the pair's rule, a recursion into the function, or
// the number of the error that refuses the pair (162, 991, 994).
enum pairoutcome : int {
    APPLY = 0,
    NESTED = 1,
};
inline constexpr uint32_t ANYTYPE = 0;

enum class characterrules : uint8_t {
    none,           // characters are refused (162)
    pairs,          // two ASCII cells
    withintegers,   // an ASCII cell with an INTEGER cell, in either order
};

inline constexpr uint32_t typebit(uint32_t type) { return type < 32 ? 1u << type : 0; }
inline constexpr uint32_t NUMBERTYPES =
    typebit(INTEGER) | typebit(REAL) | typebit(COMPLEX) | typebit(QUATERNION) | typebit(OCTONION);

// The default policy members, from a policy's numbers and characters.
template <class Policy>
struct dyadicdefaults {
    static constexpr bool accepts(uint32_t type) { return typebit(type) & Policy::numbers; }
    static constexpr bool hascharacters() { return Policy::characters != characterrules::none; }

    static constexpr bool pairaccepted(uint32_t left, uint32_t right) {
        if (Policy::accepts(left) && Policy::accepts(right)) return true;
        switch (Policy::characters) {
        case characterrules::pairs: return left == ASCII && right == ASCII;
        case characterrules::withintegers:
            return (left == ASCII && right == INTEGER) || (left == INTEGER && right == ASCII);
        default: return false;
        }
    }

    template <uint32_t L, uint32_t R>
    static constexpr bool hasrule() { return Policy::pairaccepted(L, R); }

    // The grid of the walks. Numbers without rules are 994 and every other pair
    // without a rule 162; nested cells recurse on the walks over mixed operands
    // and are impossible (991) on the scalar walk over a homogeneous array.
    static constexpr int classify(arrangement where, uint32_t outer, uint32_t inner) {
        const bool characters = Policy::hascharacters();
        const bool outernumber = isnumbertype(outer), innernumber = isnumbertype(inner);
        switch (where) {
        case arrangement::scalar_homogeneous:
            if (outer == SUBARRAY) return 991;
            if (outer == UNI_CODE) return characters ? 994 : 162;
            if (outernumber) {
                if (!Policy::accepts(outer)) return 994;
            } else if (!(outer == ASCII && characters)) {
                return 162;
            }
            if (inner == ANYTYPE) return APPLY;
            if (inner == SUBARRAY) return outer == ASCII ? 162 : 991;
            if (outernumber && innernumber && !Policy::accepts(inner)) return 994;
            return Policy::pairaccepted(inner, outer) ? APPLY : 162;

        case arrangement::scalar_mixed:
            if (outernumber) {
                if (!Policy::accepts(outer)) return 994;
            } else if (outer == UNI_CODE) {
                return 994;
            } else if (outer != SUBARRAY && !(outer == ASCII && characters)) {
                return 162;
            }
            if (inner == ANYTYPE) return APPLY;
            if (outer == SUBARRAY)
                return innernumber || inner == SUBARRAY || (characters && inner == ASCII) ? NESTED : 162;
            if (inner == SUBARRAY) return NESTED;
            if (outernumber && innernumber && !Policy::accepts(inner)) return 994;
            return Policy::pairaccepted(outer, inner) ? APPLY : 162;

        case arrangement::two_mixed:
            if (outer == SUBARRAY)
                return innernumber || inner == SUBARRAY || (characters && inner == ASCII) ? NESTED : 162;
            if (outer == UNI_CODE) return characters ? 994 : 162;
            if (outernumber) {
                if (inner == SUBARRAY) return NESTED;
                if (innernumber && !(Policy::accepts(outer) && Policy::accepts(inner))) return 994;
            }
            return Policy::pairaccepted(outer, inner) ? APPLY : 162;

        case arrangement::mixed_left:
        case arrangement::mixed_right:
            if (outernumber) {
                if (!Policy::accepts(outer)) return 994;
            } else if (outer == UNI_CODE) {
                return characters ? 994 : 162;
            } else if (outer != SUBARRAY && !(outer == ASCII && characters)) {
                return 162;
            }
            if (inner == ANYTYPE) return APPLY;
            if (outer == SUBARRAY) return innernumber || inner == SUBARRAY ? NESTED : 162;
            if (outer == ASCII) {
                if (inner == UNI_CODE && where == arrangement::mixed_right) return 994;
                return Policy::pairaccepted(outer, inner) ? APPLY : 162;
            }
            if (inner == SUBARRAY) return NESTED;
            if (innernumber && !Policy::accepts(inner)) return 994;
            return Policy::pairaccepted(outer, inner) ? APPLY : 162;

        case arrangement::two_homogeneous:
            if (outernumber) {
                if (!Policy::accepts(outer)) return 994;
            } else if (outer == UNI_CODE) {
                return characters ? 994 : 162;
            } else if (!(outer == ASCII && characters)) {
                return 162;
            }
            if (inner == ANYTYPE) return APPLY;
            if (outernumber && innernumber && !Policy::accepts(inner)) return 994;
            return Policy::pairaccepted(inner, outer) ? APPLY : 162;
        }
        return 991;
    }
};

// A policy that combines two INTEGER cells exactly and leaves the bound to the engine.
template <class Policy>
concept widensintegers = requires(int32_t left, int32_t right) {
    { Policy::integers(left, right) } -> std::same_as<int64_t>;
    Policy::widenedqualifiers;
};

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
[[gnu::always_inline]] inline void resultqualifiers(const data& out, qualifiers qualified, bool inplace, uint16_t& subtype,
                             uint16_t& subdetail) {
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
        if (out.head.subdetail & NAMED) release(out.Subarray.name_pointer);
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

template <class Policy>
void DYADICS(pointer** spp, pointer* pc, pointer* quads);

// One call of the engine: the working values of the frame and the walks.
template <class Policy>
struct dyadiccall : nestedframe {
    pointer* leftslot;
    pointer* rightslot;
    pointer left, right;            // the operands as they came
    uint32_t compatibility = 0;
    bool rightscalar = false;       // scalar walks: the right operand is the scalar
    bool newalloc = false;          // the result has a new block
    pointer* takenslot = nullptr;   // the slot whose block receives the result in place
    data* addp = nullptr;           // the scalar's cell, or the left cursor
    data* addvp = nullptr;          // the array's cursor, or the right cursor
    data* resultp = nullptr;        // result cursor; on the error path: the first cell not done
    data* dtp = nullptr;            // the first result cell
    uint32_t elems = 0;
    uint32_t Has = 0;               // kinds of the result cells written, and STRUCTURED
    double QuadCT = DEFAULTCT;

    void check(int outcome) {
        if (outcome != APPLY) [[unlikely]]
            raise(outcome == NESTED ? 991 : outcome);
    }

    void run();
    void scalars();
    void arrays();
    void finishscalars();
    void finisharrays();
    void abandon();

    // A new result block of elems cells, every cell of which the walk writes.
    void freshresult() {
        resultp = static_cast<data*>(getblockraw(size_t(elems) * sizeof(data)));
        newalloc = true;
    }
    void takeover(data* block, pointer* slot) {
        resultp = block;
        takenslot = slot;
    }

    // The element rule of the pair <L, R> applied to one position.
    template <uint32_t L, uint32_t R>
    [[gnu::always_inline]] void apply(const data& leftcell, const data& rightcell, data& out, bool inplace,
                                      uint32_t& has) {
        applyrule<Policy, L, R>(leftcell, rightcell, out, inplace, has, QuadCT);
    }

    // The rule of a pair whose types are known only at run time.
    void applyany(const data& leftcell, const data& rightcell, data& out) {
        const bool done = withcellpair(leftcell.head.type, rightcell.head.type, [&](auto L, auto R) {
            constexpr uint32_t l = decltype(L)::value, r = decltype(R)::value;
            if constexpr (Policy::template hasrule<l, r>()) {
                apply<l, r>(leftcell, rightcell, out, !newalloc, Has);
                return true;
            } else {
                return false;
            }
        });
        if (!done) [[unlikely]]
            raise(162);
    }

    // How a homogeneous loop writes its result: over the operand's cells, into
    // a fresh block, or streamed into a fresh block too large for the caches
    // (numbers only: the common case, and the cells that fill no other block).
    enum class writing { inplace, fresh, streamed };

    template <uint32_t L, uint32_t R>
    static constexpr bool streamable = (L == INTEGER || L == REAL) && (R == INTEGER || R == REAL);

    bool streaming() const { return size_t(elems) * sizeof(data) >= STREAMBYTES; }

    // The rule of one position, written as the loop writes.
    template <uint32_t L, uint32_t R, writing Writing>
    [[gnu::always_inline]] void place(const data& leftcell, const data& rightcell, data& out, uint32_t& has) {
        if constexpr (Writing == writing::streamed) {
            data cell;
            std::memset(&cell, 0, sizeof cell);
            apply<L, R>(leftcell, rightcell, cell, false, has);
            streamcell(out, cell);
        } else {
            apply<L, R>(leftcell, rightcell, out, Writing == writing::inplace, has);
        }
    }

    // One pair of types over a homogeneous array, one loop; the cursor of a
    // scalar operand stays on it.
    template <uint32_t L, uint32_t R, writing Writing, bool LeftMoves, bool RightMoves>
    void homogeneousloop(const data* leftcell, const data* rightcell) {
        data* out = resultp;
        uint32_t has = 0;
        uint32_t n = elems;
        try {
            do {
                place<L, R, Writing>(*leftcell, *rightcell, *out, has);
                if constexpr (LeftMoves) ++leftcell;
                if constexpr (RightMoves) ++rightcell;
                ++out;
            } while (--n);
        } catch (...) {
            if constexpr (Writing == writing::streamed) streamed();
            progress(out, has);
            throw;
        }
        if constexpr (Writing == writing::streamed) streamed();
        Has |= has;
        resultp = out;
    }

    // A fast loop keeps its cursor and kinds to itself; when a rule refuses or
    // storage runs out, the error path learns how far it got.
    void progress(data* out, uint32_t has) {
        resultp = out;
        Has |= has;
    }

    // The scalar against a homogeneous array. The scalar is a copy of its own,
    // which no result cell can overwrite, so it stays in registers.
    template <uint32_t A, uint32_t S, bool Ordered, writing Writing>
    void scalarloop() {
        const data scalar = *addp;
        if constexpr (Ordered) homogeneousloop<A, S, Writing, true, false>(addvp, &scalar);
        else homogeneousloop<S, A, Writing, false, true>(&scalar, addvp);
    }

    // Two homogeneous arrays.
    template <uint32_t L, uint32_t R, writing Writing>
    void pairloop() {
        homogeneousloop<L, R, Writing, true, true>(addp, addvp);
    }

    // Runs the loop of a pair as this call writes its result.
    template <uint32_t L, uint32_t R, class Loop>
    void written(Loop loop) {
        if (!newalloc) return loop(std::integral_constant<writing, writing::inplace>{});
        if constexpr (streamable<L, R>)
            if (streaming()) return loop(std::integral_constant<writing, writing::streamed>{});
        loop(std::integral_constant<writing, writing::fresh>{});
    }

    void scalarhomogeneous(uint32_t arraytype, uint32_t scalartype) {
        const bool done = withcellpair(arraytype, scalartype, [&](auto A, auto S) {
            constexpr uint32_t a = decltype(A)::value, s = decltype(S)::value;
            if constexpr (!Policy::commutative) {
                if (rightscalar) {
                    if constexpr (Policy::template hasrule<a, s>()) {
                        written<a, s>([&](auto W) { scalarloop<a, s, true, decltype(W)::value>(); });
                        return true;
                    }
                    return false;
                }
            }
            if constexpr (Policy::template hasrule<s, a>()) {
                written<s, a>([&](auto W) { scalarloop<a, s, false, decltype(W)::value>(); });
                return true;
            }
            return false;
        });
        if (!done) [[unlikely]]
            raise(162);
    }

    void twohomogeneous(uint32_t lefttype, uint32_t righttype) {
        const bool done = withcellpair(lefttype, righttype, [&](auto L, auto R) {
            constexpr uint32_t l = decltype(L)::value, r = decltype(R)::value;
            if constexpr (Policy::template hasrule<l, r>()) {
                written<l, r>([&](auto W) { pairloop<l, r, decltype(W)::value>(); });
                return true;
            }
            return false;
        });
        if (!done) [[unlikely]]
            raise(162);
    }

    /* The walks that look at every cell. */

    // One position: the rule, the recursion, or the refusal of its pair.
    void visit(const data& leftcell, const data& rightcell, data& out, int outcome, uint32_t leftkinds,
               uint32_t rightkinds) {
        resultp = &out;
        if (outcome == APPLY) applyany(leftcell, rightcell, out);
        else if (outcome == NESTED) nested(leftcell, rightcell, out, leftkinds, rightkinds);
        else raise(outcome);
    }

    void scalarmixed(const pointer& scalar, const pointer& array) {
        const bool ordered = !Policy::commutative && rightscalar;
        const uint32_t scalarkinds = scalar.type_details, arraykinds = array.type_details;
        const data* cell = addvp;
        data* out = resultp;
        uint32_t n = elems;
        do {
            const int outcome = Policy::classify(arrangement::scalar_mixed, addp->head.type, cell->head.type);
            if (ordered) visit(*cell, *addp, *out, outcome, arraykinds, scalarkinds);
            else visit(*addp, *cell, *out, outcome, scalarkinds, arraykinds);
            ++cell;
            ++out;
        } while (--n);
        resultp = out;
    }

    // Two arrays, at least one mixed: where says which one is dispatched first.
    void arraysmixed(arrangement where) {
        const data* leftcell = addp;
        const data* rightcell = addvp;
        data* out = resultp;
        uint32_t n = elems;
        do {
            const int outcome = where == arrangement::mixed_left
                                    ? Policy::classify(where, rightcell->head.type, leftcell->head.type)
                                    : Policy::classify(where, leftcell->head.type, rightcell->head.type);
            visit(*leftcell, *rightcell, *out, outcome, left.type_details, right.type_details);
            ++leftcell;
            ++rightcell;
            ++out;
        } while (--n);
        resultp = out;
    }

    // A nested pair: the function applied to the two values (nestedframe).
    void nested(const data& leftcell, const data& rightcell, data& out, uint32_t leftkinds, uint32_t rightkinds) {
        nestedpair(DYADICS<Policy>, leftcell, leftkinds, rightcell, rightkinds, out, !newalloc);
        Has |= STRUCTURED;
    }

    void setkinds(pointer& result) const {
        setresultkinds(result, Has, left.type_details | right.type_details);
    }
};

template <class Policy>
void dyadiccall<Policy>::run() {
    rightslot = *spp;
    leftslot = rightslot - 1;
    sp = rightslot;
    left = *leftslot;
    right = *rightslot;
    QuadCT = comparisontolerance(quads);
    compatibility = checkoperands(*this, left, right, Policy::reject);
    if (!compatibility) [[unlikely]]
        return;

    try {
        if (compatibility & (ISSCALAR | ISONEELEMENT)) scalars();
        else arrays();
    } catch (const elementrefusal& refusal) {
        abandon();
        raise(refusal.number);
    } catch (...) {
        abandon();
        throw;
    }
}

template <class Policy>
void dyadiccall<Policy>::scalars() {
    rightscalar = right.type_details & (ISSCALAR | ISONEELEMENT);
    pointer* arrayslot = rightscalar ? leftslot : rightslot;
    const pointer& scalar = rightscalar ? right : left;
    const pointer& array = rightscalar ? left : right;
    addp = scalar.data_pointer;
    addvp = array.data_pointer;
    elems = array.elements;
    const uint32_t scalartype = addp->head.type, arraytype = addvp->head.type;
    const bool mixed = compatibility & (COMPLEXED | STRUCTURED);

    // Every refusal that the types decide is settled before storage is touched.
    if (mixed) {
        check(Policy::classify(arrangement::scalar_mixed, scalartype, ANYTYPE));
    } else {
        check(Policy::classify(arrangement::scalar_homogeneous, arraytype, ANYTYPE));
        check(Policy::classify(arrangement::scalar_homogeneous, arraytype, scalartype));
    }

    if (blockcount(addvp) == 1) takeover(addvp, arrayslot);
    else freshresult();
    dtp = resultp;

    if (mixed) scalarmixed(scalar, array);
    else scalarhomogeneous(arraytype, scalartype);
    finishscalars();
}

template <class Policy>
void dyadiccall<Policy>::finishscalars() {
    const pointer& scalar = rightscalar ? right : left;
    const pointer& array = rightscalar ? left : right;
    bool shapemoved;
    pointer result = scalarpairdescriptor(left, right, rightscalar, shapemoved);
    setkinds(result);
    result.data_pointer = dtp;
    *leftslot = result;
    *spp = leftslot;
    operations += static_cast<double>(result.elements);

    givebackscalarshape(scalar, shapemoved);
    releasedata(scalar);
    if (newalloc) releasedata(array);
}

template <class Policy>
void dyadiccall<Policy>::arrays() {
    if (left.elements != right.elements || !left.shape_pointer || !right.shape_pointer) [[unlikely]]
        raise(17);
    for (int32_t axis = right.rank - 1; axis >= 0; --axis)
        if (left.shape_pointer[axis].Integer.number != right.shape_pointer[axis].Integer.number) [[unlikely]]
            raise(17);

    elems = right.elements;
    addp = left.data_pointer;
    addvp = right.data_pointer;
    const uint32_t lefttype = addp->head.type, righttype = addvp->head.type;
    const bool leftmixed = left.type_details & (COMPLEXED | STRUCTURED);
    const bool rightmixed = right.type_details & (COMPLEXED | STRUCTURED);
    arrangement where = arrangement::two_mixed;
    if (!leftmixed && !rightmixed) {
        where = arrangement::two_homogeneous;
        check(Policy::classify(where, righttype, ANYTYPE));
        check(Policy::classify(where, righttype, lefttype));
    } else if (!rightmixed) {
        where = arrangement::mixed_left;
        check(Policy::classify(where, righttype, ANYTYPE));
    } else if (!leftmixed) {
        where = arrangement::mixed_right;
        check(Policy::classify(where, lefttype, ANYTYPE));
    }

    // Either block with count 1 is reused; of two, the right one when it holds
    // octonions or nested cells (their blocks then stay where they are).
    const bool leftfree = blockcount(addp) == 1, rightfree = blockcount(addvp) == 1;
    if (leftfree && !(rightfree && (right.type_details & (HASOCTONION | STRUCTURED)))) {
        takeover(addp, leftslot);
    } else if (rightfree) {
        takeover(addvp, rightslot);
        rightscalar = true;
    } else {
        freshresult();
    }
    dtp = resultp;

    if (where == arrangement::two_homogeneous) twohomogeneous(lefttype, righttype);
    else arraysmixed(where);
    finisharrays();
}

template <class Policy>
void dyadiccall<Policy>::finisharrays() {
    pointer result = right;
    setkinds(result);
    result.data_pointer = dtp;
    *leftslot = result;
    *spp = leftslot;
    operations += static_cast<double>(result.elements);

    pointer leftcopy = left;
    release(leftcopy.shape_pointer);
    if (takenslot == leftslot) {
        releasedata(right);
    } else if (takenslot == rightslot) {
        releasedata(left);
    } else {
        releasedata(left);
        releasedata(right);
    }
}

// The error path: gives back the operands pushed for a nested pair and a new
// result block with what its finished cells own; an operand block reused in
// place keeps the results written so far, so its descriptor learns their kinds.
template <class Policy>
void dyadiccall<Policy>::abandon() {
    releasepushed();
    abandonresult(newalloc ? dtp : nullptr, takenslot, dtp, resultp);
}

// The engine: one call of a dyadic scalar function.
template <class Policy>
void DYADICS(pointer** spp, pointer* pc, pointer* quads) {
    dyadiccall<Policy> call{};
    call.spp = spp;
    call.pc = pc;
    call.quads = quads;
    call.run();
}

#endif
