// islogical.cpp: ISLOGICAL.
#include "core/operationtable.h"
#include "monadic/predicates.h"

namespace {

// An integer is a truth value when boolean; the other numbers when marked
// _BOOLEAN_ or _LOGICAL_ (either bit), or when all components lie in [0, 1].
struct islogical_test {
    static constexpr uint16_t octonionsubtype = _BOOLEAN_;
    static bool ascii(const data*) { return false; }
    static bool integer(const data* a) {
        return a->head.subtype == _BOOLEAN_ || a->Integer.number == 0 || a->Integer.number == 1;
    }
    static bool real(const data* a) {
        double x = a->Real.number;
        return (a->head.subtype & (_BOOLEAN_ | _LOGICAL_)) || (x >= 0.0 && x <= 1.0);
    }
    template <int N>
    static bool hypercomplex(const data* a) {
        return (a->head.subtype & (_BOOLEAN_ | _LOGICAL_)) || alldegrees<N>(a);
    }
};

}  // namespace

void islogical(pointer* sp, pointer* pc, pointer* quads) {
    MONADICS<predicate_rules<islogical_test>>(sp, pc, quads);
}
