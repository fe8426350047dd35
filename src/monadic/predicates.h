// predicates.h: the element predicates ISBOOLEAN ... ISPOLAR.
//
// Each answers a question per element with the boolean INTEGER 1 or 0 and
// differs from the others only in its test per element type, a struct of
//     static bool integer(const data*), real(const data*), hypercomplex<N>(const data*)
// and, for the two that accept characters, ascii(const data*); octonionsubtype
// is the subtype of the result of an OCTONION element.
#ifndef QUENTH_MONADIC_PREDICATES_H
#define QUENTH_MONADIC_PREDICATES_H

#include "monadic/engine.h"

template <class Test>
struct predicate_rules {
    static uint32_t onascii(monadic_context&, data* a, data* r)
        requires requires(const data* d) { Test::ascii(d); }
    {
        return putinteger(r, Test::ascii(a), _BOOLEAN_, 0);
    }
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        return putinteger(r, Test::integer(a), _BOOLEAN_, 0);
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        return putinteger(r, Test::real(a), _BOOLEAN_, 0);
    }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        bool truth = Test::template hypercomplex<N>(a);
        if constexpr (N == 8) {
            dropocto(c, a);
            return putinteger(r, truth, Test::octonionsubtype, 0);
        }
        return putinteger(r, truth, _BOOLEAN_, 0);
    }
};

// Every component is exactly 0 or 1 (a NaN is neither).
template <int N>
inline bool allbooleans(const data* a) {
    hyper<N> h = readhyper<N>(a);
    for (double x : h.x)
        if (!(x == 0.0 || x == 1.0)) return false;
    return true;
}

// Every component lies in [0, 1].
template <int N>
inline bool alldegrees(const data* a) {
    hyper<N> h = readhyper<N>(a);
    for (double x : h.x)
        if (!(x >= 0.0 && x <= 1.0)) return false;
    return true;
}

#endif
