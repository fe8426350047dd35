// random.cpp: RANDOM, each number scaled by a uniform factor in [0, 1].
#include "core/operationtable.h"
#include "monadic/roll.h"

namespace {

// Multiplies each number, component by component, by a fresh draw divided by number_scale, so the
// parts of one hypercomplex value scale independently. The numeric results carry _PROBABLE_ in
// their subdetail and ISPROBABLE in the returned bits, while characters are left to
// putrandomcharacter.
inline double scaled(double x) { return x * (monadicdraw() / number_scale); }

struct random_rules {
    static constexpr bool reads_io = true;
    static constexpr bool marks_probable = true;

    static uint32_t onascii(monadic_context&, data* a, data* r) { return putrandomcharacter(a, r); }
    // The factor is fractional, so an integer gives a REAL: 10 with the factor 0.25 gives 2.5.
    static uint32_t oninteger(monadic_context&, data* a, data* r) {
        return putreal(r, scaled(a->Integer.number), _NUMBER_, _PROBABLE_) | ISPROBABLE;
    }
    static uint32_t onreal(monadic_context&, data* a, data* r) {
        return putreal(r, scaled(a->Real.number), _NUMBER_, _PROBABLE_) | ISPROBABLE;
    }
    template <int N>
    static uint32_t onhyper(monadic_context& c, data* a, data* r) {
        hyper<N> h = readhyper<N>(a);
        for (double& x : h.x) x = scaled(x);
        return puthyper<N>(c, a, r, h, _NUMBER_, _PROBABLE_) | ISPROBABLE;
    }
};

}  // namespace

void Random(pointer* sp, pointer* pc, pointer* quads) { MONADICS<random_rules>(sp, pc, quads); }
