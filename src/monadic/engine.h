// engine.h: the one template of the monadic scalar functions.
//
// A monadic scalar function rewrites the descriptor on top of the stack element
// by element; MONADICS<Policy> does everything around the element: #CT and #IO,
// the choice between rewriting the data block in place and filling a new one,
// the walk over a mixed array (one dispatch per cell, with recursion into
// nested values) or over a homogeneous one (one dispatch, then a tight loop of
// one rule), the refusals, the rebuilt element-kind flags and the count of
// operations.
//
// In place or not: the block is rewritten in place only when the value alone
// holds it (count exactly 1) and no cell can be refused once the first is
// rewritten, since the cells rewritten cannot be put back: a homogeneous
// value whose rule refuses no value of its type. A mixed or nested value, and
// cells whose rule may refuse a value, are rewritten into a new block that
// takes the old one's place only when whole, so that a refusal leaves the
// value as it was. A walk in place may still be broken off part way by an
// interrupt between two stretches of cells, or by storage refused for an
// octonion's block: the value is then recorded as half-changed
// (abandonresult), and the level-0 error exit discards it.
//
// A policy is a struct of static element rules, one per element type it
// accepts:
//     static uint32_t oninteger(monadic_context&, data* argument, data* result);
// and likewise onascii, onreal, oncomplex, onquaternion, onoctonion (or one
// `template <int N> onhyper` for the three hypercomplex types). A rule
// returns the bits its result adds to the value's type_details: the HAS bit of
// the type it wrote, and ISPROBABLE for a random result. oninteger and onreal
// are required; a missing rule for another type makes that type refused, with
// 994 in a mixed array, and in a homogeneous one 991 for the hypercomplex types
// and 994 for the rest, unless the policy has `onother`, the rule of every
// cell type it has no rule of its own for (nested cells aside). `static
// constexpr bool reads_ct = true;` has #CT normalised and read into QuadCT at
// entry, `reads_ct_as_is` reads it as it stands (comparisontolerance), without
// normalising the cell; `reads_io` reads #IO into QuadIO;
// `keeps_integers` leaves a value of integers alone untouched (FLOOR and the
// other roundings) and `marks_probable` marks the result ISPROBABLE (PROBABLY,
// ROLL, RANDOM), both for the instruction's own value only; `keeps_complexed`
// never takes COMPLEXED off a value that had it (the converters);
// `refuses_values`, a mask of cell types (1 << type), names those whose rule
// may refuse an element by its value (FACTORIAL, NEGATIVE and NUMBER of a
// character that is not binary).
//
// What a rule must respect:
// - In place, the argument and the result are the same cell (and, for an
//   OCTONION, the same 72-byte block): read every component first, then write.
// - Write the whole result through the put... helpers below; they own the
//   octonion blocks (a new one for a new data block, the cell's own in place)
//   and dropocto gives up the block of an OCTONION argument whose result is of
//   another type.
// - Raise an error (monadicrefuse) before writing anything, so that every cell
//   of the block is whole whenever a jump leaves the walk; a rule that may
//   raise one for some values of its type says so in refuses_values.
// - Leave names alone: the name of a NAMED cell is carried over or released by
//   the template (applycellrule), according to the result's subdetail.
#ifndef QUENTH_MONADIC_ENGINE_H
#define QUENTH_MONADIC_ENGINE_H

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/globals.h"
#include "core/structures.h"
#include "number/draws.h"
#include "number/elements.h"
#include "number/math.h"
#include "report/exception.h"
#include "storage/references.h"

// The working state of one call; the rules see it too.
struct monadic_context {
    pointer* sp;        // the value being rewritten: the top, or a nested copy above it
    pointer* pc;        // the current instruction cell, for reports
    pointer* quads;     // the system-variable row
    double QuadCT;      // the normalised tolerance (reads_ct)
    int32_t QuadIO;     // the index origin (reads_io)
    uint8_t newalloc;   // 1: the result goes into a new data block
    uint8_t lent;       // 1: the value is a nested one lent by a call that makes a new block (nestedelement)
    uint32_t produced;  // result cells finished when an error left the walk
};

// ---------------------------------------------------------------------------
// The refusal and the kind flags. The rules' numeric pieces (PI, zeroed,
// angleof, the scaled norms and logarithms) are the number kernel's (math.h).

// Reports `number` with the function's own stack pointer and jumps.
[[noreturn]] inline void monadicrefuse(monadic_context& c, int number) {
    pointer* sp = c.sp;
    exception(number, &sp, c.pc);
    errorjump(-1);
}

// type_details with the element kinds replaced by Has; more than one kind
// among two or more elements makes the value mixed.
inline uint32_t rebuiltdetails(uint32_t details, uint32_t Has, uint32_t elements) {
    return (details & ~(0xFF00u | HASFILE | COMPLEXED)) | withcomplexed(Has, elements);
}

// ---------------------------------------------------------------------------
// Writing result cells. Each helper writes the whole cell and returns the
// cell's kind bit.

inline void putcell(data* r, uint32_t type, uint16_t subtype, uint16_t subdetail) {
    std::memset(static_cast<void*>(r), 0, sizeof(data));
    r->head.type = type;
    r->head.subtype = subtype;
    r->head.subdetail = subdetail;
}

inline uint32_t putinteger(data* r, int32_t value, uint16_t subtype, uint16_t subdetail) {
    putcell(r, INTEGER, subtype, subdetail);
    r->Integer.number = value;
    return HASINTEGER;
}

inline uint32_t putreal(data* r, double value, uint16_t subtype, uint16_t subdetail) {
    putcell(r, REAL, subtype, subdetail);
    r->Real.number = value;
    return HASREAL;
}

inline uint32_t putascii(data* r, unsigned char code, uint16_t subtype, uint16_t subdetail) {
    putcell(r, ASCII, subtype, subdetail);
    r->Ascii.character = code;
    return HASASCII;
}

// The argument cell unchanged (any type but OCTONION, whose block is its own).
inline void copysame(data* argument, data* r) {
    if (r != argument) *r = *argument;
}

// The rules of a function that leaves INTEGER and REAL values as they are,
// for the rule sets of the hypercomplex forms to build on.
struct realsunchanged {
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        copysame(a, r);
        return HASINTEGER;
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        copysame(a, r);
        return HASREAL;
    }
};

// The rules that make characters and integers booleans: a character is true
// above the blank (a binary one when it is not 0), an integer above 0, and a
// boolean stays as it is.
struct wholesasbooleans {
    static uint32_t onascii(monadic_context&, data* a, data* r) {
        unsigned char code = a->Ascii.character;
        bool truth = a->head.subtype == _BINARY_ ? code != 0 : code > 32;
        return putinteger(r, truth, _BOOLEAN_, 0);
    }
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        if (a->head.subtype == _BOOLEAN_) {
            copysame(a, r);
            return HASINTEGER;
        }
        return putinteger(r, a->Integer.number > 0, _BOOLEAN_, a->head.subdetail & PROPAG);
    }
};

inline octonion* octoparts(const data* cell) { return static_cast<octonion*>(cell->Subarray.pointer); }

// An OCTONION argument whose result is of another type gives up its block in
// place (read its components first); a new data block leaves it to the old one.
inline void dropocto(monadic_context& c, data* argument) {
    if (!c.newalloc) {
        void* block = argument->Subarray.pointer;
        releaseblock(block);
    }
}

template <int N>
inline constexpr uint32_t hypertype = N == 2 ? COMPLEX : N == 4 ? QUATERNION : OCTONION;
template <int N>
inline constexpr uint32_t hyperbit = N == 2 ? HASCOMPLEX : N == 4 ? HASQUATERNION : HASOCTONION;

template <int N>
inline hyper<N> readhyper(const data* cell) {
    hyper<N> h;
    if constexpr (N == 2)
        std::memcpy(h.x, &cell->Complex.number, sizeof h.x);
    else if constexpr (N == 4)
        std::memcpy(h.x, &cell->Quaternion.number, sizeof h.x);
    else
        std::memcpy(h.x, octoparts(cell), sizeof h.x);
    return h;
}

// Writes a hypercomplex result of the argument's own kind N. An octonion goes
// into a new block for a new data block, else into the argument's own block
// (or a private one when that block is shared).
template <int N>
inline uint32_t puthyper(monadic_context& c, data* argument, data* r, const hyper<N>& value,
                         uint16_t subtype, uint16_t subdetail) {
    if constexpr (N == 8) {
        octonion* block;
        if (c.newalloc) {
            block = static_cast<octonion*>(getblock(sizeof(octonion)));
        } else {
            block = octoparts(argument);
            if (blockcount(block) != 1) {
                octonion* own = static_cast<octonion*>(getblock(sizeof(octonion)));
                releaseblock(block);
                block = own;
            }
        }
        std::memcpy(static_cast<void*>(block), value.x, sizeof value.x);
        putcell(r, OCTONION, subtype, subdetail);
        r->Subarray.pointer = block;
    } else {
        putcell(r, hypertype<N>, subtype, subdetail);
        if constexpr (N == 2)
            std::memcpy(&r->Complex.number, value.x, sizeof value.x);
        else
            std::memcpy(&r->Quaternion.number, value.x, sizeof value.x);
    }
    return hyperbit<N>;
}

// A kernel of the number library applied to a work value in place: the
// complex, quaternion or octonion one, by the value's order.
template <int N, class ComplexKernel, class QuaternionKernel, class OctonionKernel>
inline void inplaceform(hyper<N>& h, ComplexKernel complexkernel, QuaternionKernel quaternionkernel,
                        OctonionKernel octonionkernel) {
    auto convert = [&h](auto number, auto kernel) {
        std::memcpy(&number, h.x, sizeof number);
        kernel(&number, &number);
        std::memcpy(h.x, &number, sizeof number);
    };
    if constexpr (N == 2) convert(complex_number{}, complexkernel);
    else if constexpr (N == 4) convert(quaternion_number{}, quaternionkernel);
    else convert(octonion{}, octonionkernel);
}

// Polar and cartesian forms of a work value, in place.
template <int N>
inline void tocartesianform(hyper<N>& h) {
    inplaceform(h, cartesiancomplex, cartesianquat, cartesianocto);
}

template <int N>
inline void topolarform(hyper<N>& h) {
    inplaceform(h, polarcomplex, polarquat, polarocto);
}

// The components in cartesian form (converted when the subtype is exactly _POLAR_).
template <int N>
inline hyper<N> cartesianparts(const data* cell) {
    hyper<N> h = readhyper<N>(cell);
    if (cell->head.subtype == _POLAR_) tocartesianform(h);
    return h;
}

// The subtype of a hypercomplex result computed in cartesian form: a polar
// argument's result goes back to polar form and stays _POLAR_; an exactly
// _CARTESIAN_ argument's stays _CARTESIAN_; anything else becomes _NUMBER_.
template <int N>
inline uint16_t hyperresult(uint16_t argumentsubtype, hyper<N>& result) {
    if (argumentsubtype == _POLAR_) {
        topolarform(result);
        return _POLAR_;
    }
    return argumentsubtype == _CARTESIAN_ ? _CARTESIAN_ : _NUMBER_;
}

template <int N>
inline double sumofsquares(const hyper<N>& h, int from = 0) {
    double sum = 0.0;
    for (int k = from; k < N; ++k) sum += h.x[k] * h.x[k];
    return sum;
}

// ---------------------------------------------------------------------------
// #CT and #IO.

// The default #CT cell: REAL 1e-15, a truth degree, named "#CT".
inline data defaultct(char* name) {
    data cell;
    putreal(&cell, DEFAULTCT, _LOGICAL_, NAMED);
    cell.Real.name_pointer = name;
    return cell;
}

// Normalises the #CT cell into a REAL truth degree and returns its value, the
// value comparisontolerance (elements.h) reads from the cell from then on. The
// cell is rewritten in place only when the slot alone holds its block; a
// shared block (a variable assigned to #CT, a constant) is left to its other
// holders and the slot gets a one-cell block of its own, so that no other
// value changes under its descriptor.
inline double normalisect(pointer* quads) {
    if (!quads) return DEFAULTCT;
    pointer* slot = quads + QUADCT;
    data* block = slot->data_pointer;
    bool own = block && blockcount(block) == 1;
    const data* old = block;
    uint32_t type = old ? old->head.type : SUBARRAY;
    if (type == HANDLE) return DEFAULTCT;   // never overwrite an open file

    bool keepsname = false, defaulted = false;
    double value = 0.0;
    switch (type) {
    case REAL: value = clampunit(old->Real.number); keepsname = true; break;
    case INTEGER: value = old->Integer.number > 0 ? 1.0 : 0.0; keepsname = true; break;
    case COMPLEX: value = clampunit(old->Complex.number.real); keepsname = true; break;
    case OCTONION: value = clampunit(octoparts(old)->real); keepsname = true; break;
    case QUATERNION: value = clampunit(old->Quaternion.number.real); break;
    default: defaulted = true; break;   // none, nested, characters, the rest
    }

    // Everything that can fail comes first.
    bool named = old && (old->head.subdetail & NAMED);
    char* newname = nullptr;
    if (defaulted || (type == QUATERNION && named)) newname = stringdup("#CT");
    data* target = own ? block : static_cast<data*>(getblock(sizeof(data)));

    data cell;
    if (defaulted) {
        cell = defaultct(newname);
    } else {
        putreal(&cell, value, type == REAL ? old->head.subtype : uint16_t(_LOGICAL_),
                old->head.subdetail);
        cell.Real.name_pointer = keepsname ? old->Real.name_pointer : newname;
        if (keepsname && !named) cell.Real.name_pointer = nullptr;
    }

    if (own) {
        // What the old cell owned and the new one does not hold any more.
        if (type == OCTONION) {
            void* parts = old->Subarray.pointer;
            releaseblock(parts);
        } else if (type == SUBARRAY) {
            pointer* holder = static_cast<pointer*>(old->Subarray.pointer);
            dereferencepoint(holder);
            void* h = holder;
            releaseblock(h);
        }
        if (defaulted && named) {
            char* oldname = old->Real.name_pointer;
            releaseblock(oldname);
        }
        *target = cell;
        markplain(target, ownsnothing(target));  // the new cell may own a name the old one did not
    } else {
        if (keepsname && named) holdblock(cell.Real.name_pointer);
        *target = cell;
        // The slot gives back its share of the old block and, as a scalar's
        // holder, of its cell's name (never of a permanent block's).
        if (block && blockcount(block) > 1 && slot->rank == 0 && named && type != QUATERNION) {
            char* oldname = old->Real.name_pointer;
            releaseblock(oldname);
        }
        releaseblock(slot->data_pointer);
        releaseblock(slot->shape_pointer);
        slot->shape_pointer = nullptr;
        slot->rank = 0;
        slot->elements = 1;
        slot->data_pointer = target;
    }
    if (type != REAL || !own) slot->type_details = ISSCALAR | HASREAL;
    return target->Real.number;
}

// ---------------------------------------------------------------------------
// The policy's slots.

template <class F>
concept has_ascii_rule = requires(monadic_context& c, data* d) { F::onascii(c, d, d); };
template <class F>
concept reads_ct = requires { requires F::reads_ct; };
template <class F>
concept reads_ct_as_is = requires { requires F::reads_ct_as_is; };
template <class F>
concept reads_io = requires { requires F::reads_io; };
template <class F>
concept has_other_rule = requires(monadic_context& c, data* d) { F::onother(c, d, d); };
template <class F>
concept keeps_complexed = requires { requires F::keeps_complexed; };
template <class F>
concept keeps_integers = requires { requires F::keeps_integers; };
template <class F>
concept marks_probable = requires { requires F::marks_probable; };

// The cell types (bit 1 << type) whose rule may refuse an element by its
// value (FACTORIAL at a pole, NEGATIVE of a character that is not binary):
// the policy's refuses_values, or none.
template <class F>
constexpr uint32_t refusedvalues() {
    if constexpr (requires { F::refuses_values; }) return F::refuses_values;
    else return 0;
}

// The rule of the hypercomplex type of N components: oncomplex, onquaternion
// or onoctonion when the policy has it, else its onhyper<N> when it has one
// rule for all three; nullptr when the type is refused.
template <class F, int N>
constexpr auto hyperrule() {
    if constexpr (N == 2 && requires(monadic_context& c, data* d) { F::oncomplex(c, d, d); })
        return &F::oncomplex;
    else if constexpr (N == 4 && requires(monadic_context& c, data* d) { F::onquaternion(c, d, d); })
        return &F::onquaternion;
    else if constexpr (N == 8 && requires(monadic_context& c, data* d) { F::onoctonion(c, d, d); })
        return &F::onoctonion;
    else if constexpr (requires(monadic_context& c, data* d) { F::template onhyper<N>(c, d, d); })
        return &F::template onhyper<N>;
    else
        return nullptr;
}

template <class F, int N>
concept has_hyper_rule = !std::is_null_pointer_v<decltype(hyperrule<F, N>())>;

template <class F>
void monadicvalue(pointer* sp, pointer* pc, pointer* quads, bool lent = false);

// The rule on one cell, with the cell's name carried over when the result
// stays NAMED (a new data block takes a reference of its own) and released
// when a cell rewritten in place stops being NAMED.
template <auto Rule>
[[gnu::noinline]] uint32_t applynamed(monadic_context& c, data* addp, data* resultp) {
    char* name = addp->head.type == QUATERNION ? nullptr : addp->Real.name_pointer;
    uint32_t bits = Rule(c, addp, resultp);
    bool hasslot = resultp->head.type != QUATERNION;
    if (name && hasslot && (resultp->head.subdetail & NAMED)) {
        resultp->Real.name_pointer = name;
        if (c.newalloc) holdblock(name);
    } else {
        if (name && !c.newalloc) releaseblock(name);
        if (hasslot) resultp->Real.name_pointer = nullptr;
    }
    return bits;
}

template <auto Rule>
inline uint32_t applycellrule(monadic_context& c, data* addp, data* resultp) {
    if (addp->head.subdetail & NAMED) [[unlikely]]
        return applynamed<Rule>(c, addp, resultp);
    return Rule(c, addp, resultp);
}

// A nested element: the nested value is pushed above the top, rewritten by the
// same function and stored in a new holder of the result cell, a cell of a
// new data block (a mixed walk builds its result aside). The argument's
// nested value stays with its other holders: the argument holds it for as
// long as the recursion runs, so the pushed copy is lent, without references
// of its own (which would walk the whole nested value at every level of a
// deep one); the recursion fills a new block for it, and takes only the hold
// on the shape block that its result keeps. Every nested element is a safe
// point for a pending interrupt, which leaves the call as a refusal of the
// element would.
template <class F>
uint32_t nestedelement(monadic_context& c, data* addp, data* resultp) {
    pollinterrupt();
    pointer* sp = c.sp;
    if (sp > stacktop) monadicrefuse(c, 806);
    pointer* holder = static_cast<pointer*>(getblockraw(sizeof(pointer)));  // written whole below
    pointer* copy = sp + 1;
    *copy = *static_cast<const pointer*>(addp->Subarray.pointer);
    try {
        monadicvalue<F>(copy, c.pc, c.quads, true);
    } catch (ErrorJump&) {
        freeblock(holder);  // a lent copy holds nothing
        throw;
    }
    *holder = *copy;
    putcell(resultp, SUBARRAY, 0, 0);
    resultp->Subarray.pointer = holder;
    return STRUCTURED;
}

// One cell of a mixed array, dispatched on its own type.
template <class F>
uint32_t mixedelement(monadic_context& c, data* addp, data* resultp) {
    switch (addp->head.type) {
    case ASCII:
        if constexpr (has_ascii_rule<F>) return applycellrule<&F::onascii>(c, addp, resultp);
        break;
    case INTEGER: return applycellrule<&F::oninteger>(c, addp, resultp);
    case REAL: return applycellrule<&F::onreal>(c, addp, resultp);
    case COMPLEX:
        if constexpr (has_hyper_rule<F, 2>) return applycellrule<hyperrule<F, 2>()>(c, addp, resultp);
        break;
    case QUATERNION:
        if constexpr (has_hyper_rule<F, 4>) return applycellrule<hyperrule<F, 4>()>(c, addp, resultp);
        break;
    case OCTONION:
        if constexpr (has_hyper_rule<F, 8>) return applycellrule<hyperrule<F, 8>()>(c, addp, resultp);
        break;
    case SUBARRAY: return nestedelement<F>(c, addp, resultp);
    default: break;
    }
    if constexpr (has_other_rule<F>) return applycellrule<&F::onother>(c, addp, resultp);
    monadicrefuse(c, 994);
}

// The one element loop: Step is a rule (homogeneous walk) or mixedelement
// (mixed walk). On an error it records how many result cells are whole. Every
// stretch of cells ends at a safe point for a pending interrupt, where the
// walk is left as a refusal of the next cell leaves it: a value of millions
// of cells (each octonion with a block of its own) takes seconds.
constexpr uint32_t WALKSTRETCH = 1u << 14;

template <auto Step>
uint32_t monadicwalk(monadic_context& c, data* addp, data* resultp, uint32_t elements) {
    uint32_t Has = 0, i = 0;
    try {
        while (i < elements) {
            const uint32_t end = elements - i > WALKSTRETCH ? i + WALKSTRETCH : elements;
            for (; i < end; ++i) Has |= Step(c, addp + i, resultp + i);
            if (i < elements) pollinterrupt();
        }
    } catch (ErrorJump&) {
        c.produced = i;
        throw;
    }
    return Has;
}

// A homogeneous array: one dispatch on the first cell's type for all cells.
template <class F>
uint32_t homogeneouswalk(monadic_context& c, data* addp, data* resultp, uint32_t elements) {
    switch (addp->head.type) {
    case ASCII:
        if constexpr (has_ascii_rule<F>) return monadicwalk<&applycellrule<&F::onascii>>(c, addp, resultp, elements);
        break;
    case INTEGER: return monadicwalk<&applycellrule<&F::oninteger>>(c, addp, resultp, elements);
    case REAL: return monadicwalk<&applycellrule<&F::onreal>>(c, addp, resultp, elements);
    case COMPLEX:
        if constexpr (has_hyper_rule<F, 2>)
            return monadicwalk<&applycellrule<hyperrule<F, 2>()>>(c, addp, resultp, elements);
        else if constexpr (!has_other_rule<F>)
            monadicrefuse(c, 991);
        break;
    case QUATERNION:
        if constexpr (has_hyper_rule<F, 4>)
            return monadicwalk<&applycellrule<hyperrule<F, 4>()>>(c, addp, resultp, elements);
        else if constexpr (!has_other_rule<F>)
            monadicrefuse(c, 991);
        break;
    case OCTONION:
        if constexpr (has_hyper_rule<F, 8>)
            return monadicwalk<&applycellrule<hyperrule<F, 8>()>>(c, addp, resultp, elements);
        else if constexpr (!has_other_rule<F>)
            monadicrefuse(c, 991);
        break;
    case SUBARRAY: monadicrefuse(c, 991);
    default: break;
    }
    if constexpr (has_other_rule<F>) return monadicwalk<&applycellrule<&F::onother>>(c, addp, resultp, elements);
    monadicrefuse(c, 994);
}

// After an error: a new block is given up with what its finished cells hold,
// and the argument stays as it was. A walk in place is refused nothing once
// it has begun (monadicvalue), but it may be broken off part way, by an
// interrupt or storage refused: the cells rewritten so far cannot be put
// back, so the value's flags are made to describe them, and the value is
// recorded as half-changed, for the level-0 error exit to discard.
inline void abandonresult(monadic_context& c, data* dtp, uint32_t elements) {
    if (c.newalloc) {
        for (uint32_t i = 0; i < c.produced; ++i) releasecell(dtp + i);
        freeblock(dtp);
        return;
    }
    if (c.produced == 0) return;
    uint32_t bits = 0;
    for (uint32_t i = 0; i < elements; ++i) bits |= kindbit(dtp[i].head.type);
    c.sp->type_details = rebuiltdetails(c.sp->type_details, bits, elements);
    markhalfchanged(c.sp);
}

// One value, the top or a nested one, rewritten by the rules of F.
// lent: sp is a nested value that its holder lends (nestedelement): its
// blocks are treated as shared, and the result takes a hold on the shape
// block alone; the value itself gives nothing back.
template <class F>
void monadicvalue(pointer* sp, pointer* pc, pointer* quads, bool lent) {
    monadic_context c{sp, pc, quads, 0.0, 0, 0, lent, 0};
    if constexpr (reads_ct<F>) c.QuadCT = normalisect(quads);
    if constexpr (reads_ct_as_is<F>) c.QuadCT = comparisontolerance(quads);
    if constexpr (reads_io<F>) c.QuadIO = readio(quads);
    // Code and names are not data: their cells are not element cells.
    if (sp->rank < 0) monadicrefuse(c, 994);
    uint32_t elements = sp->elements;
    data* addp = sp->data_pointer;
    if (elements == 0 || !addp) {   // an empty value passes unchanged
        if (lent) referencepoint(sp);
        return;
    }

    data* dtp = addp;
    // Cells that own nothing give results that own nothing: a name is only
    // ever carried over from the argument's cell.
    const bool plain = cellsownnothing(sp);
    const bool mixed = sp->type_details & (COMPLEXED | STRUCTURED);
    // The block is rewritten in place only when the value alone holds it and
    // no cell can be refused once the first is rewritten: a mixed or nested
    // value, and cells whose rule may refuse a value, build the result aside.
    if (lent || blockcount(addp) != 1 || mixed || (refusedvalues<F>() & (1u << (addp->head.type & 31)))) {
        c.newalloc = 1;
        // Every cell is written whole before anything reads it.
        dtp = static_cast<data*>(getblockraw(size_t(elements) * sizeof(data)));
    }
    uint32_t Has;
    try {
        if (mixed)
            Has = monadicwalk<&mixedelement<F>>(c, addp, dtp, elements);
        else
            Has = homogeneouswalk<F>(c, addp, dtp, elements);
    } catch (ErrorJump&) {
        abandonresult(c, dtp, elements);
        throw;
    }
    if (lent) {
        holdblock(sp->shape_pointer);
    } else if (c.newalloc) {
        // The argument gives back the references its copy took on the old
        // block (shared or permanent, so never freed here) and what it holds.
        pointer old = *sp;
        old.shape_pointer = nullptr;
        dereferencepoint(&old);
    }
    // Read again: a rule may have marked the value ISPROBABLE.
    if constexpr (keeps_complexed<F>) Has |= sp->type_details & COMPLEXED;
    sp->type_details = rebuiltdetails(sp->type_details, Has, elements);
    if (plain) markplain(dtp, !(Has & OWNINGKINDS));
    sp->data_pointer = dtp;
    operations += elements;
}

// The function on the top of the stack. Two rules of a function hold for the
// instruction as a whole, not for a nested value again:
// - keeps_integers: integers are already whole; a value of integers alone
//   (no other kind, no nesting) stays exactly as it is, with nothing counted;
// - marks_probable: the result is marked ISPROBABLE, whatever its cells.
template <class F>
void MONADICS(pointer* sp, pointer* pc, pointer* quads) {
    if constexpr (keeps_integers<F>)
        if ((sp->type_details & (HASINTEGER | COMPLEXED | STRUCTURED)) == HASINTEGER) return;
    if constexpr (marks_probable<F>) sp->type_details |= ISPROBABLE;
    monadicvalue<F>(sp, pc, quads);
}

#endif
