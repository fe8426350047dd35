// not.cpp: NOT.
#include "core/operationtable.h"
#include "monadic/engine.h"

namespace {

// The negated truth degree, clamped: 0 above 1, 1 below 0.
inline double notdegree(double x) {
    // A NaN fails both comparisons and passes through the subtraction as a NaN.
    if (x > 1.0) return 0.0;
    if (x < 0.0) return 1.0;
    return 1.0 - x;
}

// Binary data is complemented bit by bit and stays binary; characters and
// integers give booleans, reals truth degrees.
struct not_rules {
    static uint32_t onascii(monadic_context&, data* a, data* r) {
        unsigned char code = a->Ascii.character;
        if (a->head.subtype == _BINARY_)
            return putascii(r, static_cast<unsigned char>(~code), _BINARY_, a->head.subdetail);
        // A character counts as true above code 32, so a space gives 1 and 'A', code 65, gives 0.
        return putinteger(r, code <= 32, _BOOLEAN_, 0);
    }
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        int32_t n = a->Integer.number;
        if (a->head.subtype == _BINARY_) return putinteger(r, ~n, _BINARY_, a->head.subdetail);
        // Only integers above 0 are true: -3 and 0 give 1, 2 gives 0.
        return putinteger(r, n <= 0, _BOOLEAN_, 0);
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        double x = a->Real.number;
        // The complement is taken on an integer copy of the 64 bits, as ~ does not apply to a
        // double and memcpy keeps the reinterpretation defined. The pattern may turn into a NaN:
        // 0.0 becomes all ones, which is one.
        if (a->head.subtype == _BINARY_) {
            uint64_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            bits = ~bits;
            std::memcpy(&x, &bits, sizeof x);
            return putreal(r, x, _BINARY_, a->head.subdetail & PROPAG);
        }
        return putreal(r, notdegree(x), _LOGICAL_, 0);
    }
    // Clamps whatever the subtype, unlike onhyper: a component 1.5 already marked _LOGICAL_ gives
    // 0 here and -0.5 there.
    static uint32_t oncomplex(monadic_context& c, data* a, data* r) {
        hyper<2> h = readhyper<2>(a);
        for (double& x : h.x) x = notdegree(x);
        return puthyper<2>(c, a, r, h, _LOGICAL_, a->head.subdetail & NOTNAMED);
    }
    // Degrees already marked as truth values are negated without clamping.
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        uint16_t subtype = a->head.subtype;
        // Marked values keep their own subtype, so _BOOLEAN_ stays _BOOLEAN_; others become
        // _LOGICAL_.
        if (subtype == _LOGICAL_ || subtype == _BOOLEAN_) {
            for (double& x : h.x) x = 1.0 - x;
        } else {
            for (double& x : h.x) x = notdegree(x);
            subtype = _LOGICAL_;
        }
        return puthyper<N>(c, a, r, h, subtype, a->head.subdetail & NOTNAMED);
    }
};

}  // namespace

void Not(pointer* sp, pointer* pc, pointer* quads) { MONADICS<not_rules>(sp, pc, quads); }
