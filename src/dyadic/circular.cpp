// circular.cpp: CIRCULAR, the trigonometric, hyperbolic and root functions.
//
// The left operand holds the values, the right one (on top) the selectors,
// INTEGER cells from -7 to 7 (circular.h). CIRCULAR is not a policy of the
// dyadic engine, since its right operand chooses the function rather than
// taking part in it, but it runs on the engine's pair frame (pairframe,
// pairframe.h) and cell writers (resultcells.h). The frame checks the
// operands, extends a scalar-like operand over the other or conforms two
// arrays, chooses the result storage (an operand block held only by its
// operand, the left one first, else a new one) and puts the result in
// place; between, circularcall hands the elements to one of five kernels:
//
//   circular_LvRs    homogeneous values, one selector: one loop per selector
//                    and value type, chosen once per call
//   circular_LvcRs   mixed or nested values (or a nested selector), one selector
//   circular_LsRvs   one value, many selectors
//   circular_LvcRvs  two arrays of one shape, the values mixed or nested
//   circular_LvRvs   two arrays of one shape, the values homogeneous
//
// Every kernel writes each element through circularstep (circular.h); a
// nested value or a nested selector array is taken through a whole CIRCULAR
// on operands pushed above the top (nestedframe::nestedpair).
//
// What must hold:
//   - The operand slots stay as they came until the call completes; an error
//     leaves both operands on the stack with valid references and their
//     values. A kernel writes over an operand's block only where nothing can
//     fail once it has begun: homogeneous values, every selector it meets
//     from -7 to 7, and octonion results only over octonion cells with blocks
//     of their own (overwritable); else it builds the result aside in a new
//     block, which is given back on an error with the operands pushed for a
//     nested pair.
//   - Each element's inputs are read before its result cell is written (the
//     result cell may be the value's or the selector's own).
//   - A data block is written in place only when its count is 1, an octonion
//     block only when its own count is 1 too (storeresult).
//   - The selector is checked (85) before the value's type is (994) in every
//     kernel but circular_LsRvs, which checks its one value first.
#include "dyadic/circular.h"

#include "core/globals.h"
#include "core/operationtable.h"
#include "dyadic/pairframe.h"

namespace {

struct circularcall : pairframe {
    data* addvp = nullptr;          // the first value cell
    data* addp = nullptr;           // the first selector cell

    void scalars();
    void arrays();

    // A selector is an INTEGER cell from -7 to 7; any other cell is 85.
    static bool isselector(const data& cell) {
        return cell.head.type == INTEGER && static_cast<uint32_t>(cell.Integer.number) + 7u <= 14u;
    }
    int32_t selectorof(const data& cell) {
        if (!isselector(cell)) [[unlikely]]
            reportandjump(85);
        return cell.Integer.number;
    }

    // Whether a kernel of homogeneous values of type valuetype may write
    // over block: every selector it meets (n of them from selectors) must be
    // one, so that none is refused after the first write, and an octonion
    // result needs an octonion cell with its own block (overwritableby).
    bool overwritable(uint32_t valuetype, const data* selectors, uint32_t n, const data* block) const {
        if (!isnumbertype(valuetype) || !overwritableby(valuetype == OCTONION, block)) return false;
        for (const data* end = selectors + n; selectors != end; ++selectors)
            if (!isselector(*selectors)) return false;
        return true;
    }

    // One element whose value type is known only here.
    template <int S>
    void anyvalue(const data& value, const data& selector, data& out) {
        if (value.head.type == SUBARRAY) {
            nestedpair(circular, value, left.type_details, selector, right.type_details, out);
            Has |= STRUCTURED;
        } else if (!withnumbertype(value.head.type,
                                   [&](auto T) { circularstep<S, decltype(T)::value>(value, out, asinplace, Has); }))
            [[unlikely]] {
            reportandjump(994);
        }
    }

    // A nested selector array: the value taken through all of it. A value
    // that is neither a number nor nested is 994, as with a single selector.
    void nestedselectors(const data& value, const data& selector, data& out) {
        if (value.head.type != SUBARRAY && !isnumbertype(value.head.type)) [[unlikely]]
            reportandjump(994);
        nestedpair(circular, value, left.type_details, selector, right.type_details, out);
        Has |= STRUCTURED;
    }

    /* The kernels. Each writes elems result cells from resultp on and returns
     * the kinds it wrote. */

    // Selector S on every cell of a homogeneous array of type T.
    template <int S, uint32_t T, writing Writing>
    void homogeneousloop() {
        const data* value = addvp;
        data* out = resultp;
        uint32_t has = 0;
        uint32_t n = elems;
        do {
            if constexpr (T == OCTONION) resultp = out;  // its block may be refused (27)
            writecell<Writing>(*out, [&](data& cell, bool inplace) __attribute__((always_inline)) {
                circularstep<S, T>(*value, cell, inplace, has);
            });
            ++value;
            ++out;
        } while (--n);
        if constexpr (Writing == writing::streamed) streamed();
        Has |= has;
        resultp = out;
    }

    uint32_t circular_LvRs() {
        const int32_t selector = selectorof(*addp);
        const uint32_t type = addvp->head.type;
        if (type == SUBARRAY) return circular_LvcRs();
        if (!isnumbertype(type)) [[unlikely]]
            reportandjump(994);
        withselector(selector, [&](auto S) {
            withnumbertype(type, [&](auto T) {
                constexpr int s = decltype(S)::value;
                constexpr uint32_t t = decltype(T)::value;
                withwriting<streamable<t>>([&](auto W) { homogeneousloop<s, t, decltype(W)::value>(); });
            });
        });
        return Has;
    }

    uint32_t circular_LvcRs() {
        const data& selector = *addp;
        const data* value = addvp;
        data* out = resultp;
        uint32_t n = elems;
        if (selector.head.type == SUBARRAY) {
            do {
                resultp = out;
                nestedselectors(*value++, selector, *out++);
            } while (--n);
        } else {
            withselector(selectorof(selector), [&](auto S) {
                do {
                    resultp = out;
                    anyvalue<decltype(S)::value>(*value++, selector, *out++);
                } while (--n);
            });
        }
        resultp = out;
        return Has;
    }

    // Each value with the selector at its position (values: the one value
    // stays when ValueMoves is false). A nested selector array is taken
    // through a nested pair where Nestedselectors allows it, else it is 85.
    template <uint32_t T, bool ValueMoves, bool Nestedselectors>
    void selectorloop() {
        const data* value = addvp;
        const data* selector = addp;
        data* out = resultp;
        uint32_t n = elems;
        do {
            resultp = out;
            if (Nestedselectors && selector->head.type == SUBARRAY) {
                nestedselectors(*value, *selector, *out);
            } else {
                const int32_t s = selectorof(*selector);
                if constexpr (T == SUBARRAY) {
                    withselector(s, [&](auto S) { anyvalue<decltype(S)::value>(*value, *selector, *out); });
                } else {
                    withselector(s, [&](auto S) { circularstep<decltype(S)::value, T>(*value, *out, asinplace, Has); });
                }
            }
            if constexpr (ValueMoves) ++value;
            ++selector;
            ++out;
        } while (--n);
        resultp = out;
    }

    // A value loop by the first value cell's type, once per call.
    template <bool ValueMoves, bool Nestedselectors>
    void byvaluetype(uint32_t type) {
        if (type == SUBARRAY) return selectorloop<SUBARRAY, ValueMoves, Nestedselectors>();
        if (!withnumbertype(type, [&](auto T) { selectorloop<decltype(T)::value, ValueMoves, Nestedselectors>(); }))
            [[unlikely]]
            reportandjump(994);
    }

    uint32_t circular_LsRvs() {
        byvaluetype<false, true>(addvp->head.type);
        return Has;
    }

    uint32_t circular_LvRvs() {
        if (addp->head.type != INTEGER) [[unlikely]]
            reportandjump(85);
        byvaluetype<true, false>(addvp->head.type);
        return Has;
    }

    // Mixed or nested values: each dispatched on its own type.
    uint32_t circular_LvcRvs() {
        selectorloop<SUBARRAY, true, true>();
        return Has;
    }
};

// One selector for many values, or one value for many selectors. Mixed or
// nested values, or nested selectors, build the result aside.
void circularcall::scalars() {
    extendscalar();
    addvp = left.data_pointer;
    addp = right.data_pointer;
    const uint32_t valuetype = addvp->head.type;
    const uint32_t selectors = rightscalar ? 1 : elems;
    const bool mixed = compatibility & (COMPLEXED | STRUCTURED);
    scalarresultblock([&](const data* block) { return !mixed && overwritable(valuetype, addp, selectors, block); });
    if (!rightscalar) circular_LsRvs();
    else if (compatibility & (COMPLEXED | STRUCTURED)) circular_LvcRs();
    else circular_LvRs();
    finishscalars();
}

// Two arrays of one shape, paired by position.
void circularcall::arrays() {
    conform();
    addvp = left.data_pointer;
    addp = right.data_pointer;
    const uint32_t valuetype = addvp->head.type;
    const bool mixed = left.type_details & (COMPLEXED | STRUCTURED);
    pairresultblock(false, [&](const data* block) { return !mixed && overwritable(valuetype, addp, elems, block); });
    if (left.type_details & (COMPLEXED | STRUCTURED)) circular_LvcRvs();
    else circular_LvRvs();
    finisharrays();
}

}  // namespace

void circular(pointer** spp, pointer* pc, pointer* quads) {
    circularcall call{};
    call.spp = spp;
    call.pc = pc;
    call.quads = quads;
    runpair(call, ISADDRESS | HASASCII | HASUNICODE);
}
