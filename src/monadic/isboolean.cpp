// isboolean.cpp: ISBOOLEAN.
#include "core/operationtable.h"
#include "monadic/predicates.h"

namespace {

// Tests each element for being a boolean: a number passes by the mark _BOOLEAN_ or, failing that,
// by values of exactly 0 or 1.
struct isboolean_test {
    static constexpr uint16_t octonionsubtype = _BOOLEAN_;
    // The byte itself is compared, so a binary character of code 1 passes and the digit '1', code
    // 49, fails.
    static bool ascii(const data* a) {
        return a->head.subtype == _BINARY_ && a->Ascii.character <= 1;
    }
    static bool integer(const data* a) {
        return a->head.subtype == _BOOLEAN_ || a->Integer.number == 0 || a->Integer.number == 1;
    }
    static bool real(const data* a) {
        return a->head.subtype == _BOOLEAN_ || a->Real.number == 0.0 || a->Real.number == 1.0;
    }
    template <int N>
    static bool hypercomplex(const data* a) {
        return a->head.subtype == _BOOLEAN_ || allbooleans<N>(a);
    }
};

}  // namespace

void isboolean(pointer* sp, pointer* pc, pointer* quads) {
    MONADICS<predicate_rules<isboolean_test>>(sp, pc, quads);
}
