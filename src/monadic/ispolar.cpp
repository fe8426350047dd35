// ispolar.cpp: ISPOLAR.
#include "core/operationtable.h"
#include "monadic/predicates.h"

namespace {

// Only hypercomplex values have a form; characters are refused.
struct ispolar_test {
    static constexpr uint16_t octonionsubtype = _NUMBER_;
    static bool integer(const data*) { return false; }
    static bool real(const data*) { return false; }
    template <int N>
    static bool hypercomplex(const data* a) {
        return a->head.subtype == _POLAR_;
    }
};

}  // namespace

void ispolar(pointer* sp, pointer* pc, pointer* quads) {
    MONADICS<predicate_rules<ispolar_test>>(sp, pc, quads);
}
