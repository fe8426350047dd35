// iscartesian.cpp: ISCARTESIAN.
#include "core/operationtable.h"
#include "monadic/predicates.h"

namespace {

// Only hypercomplex values have a form; characters are refused.
struct iscartesian_test {
    static constexpr uint16_t octonionsubtype = _NUMBER_;
    static bool integer(const data*) { return false; }
    static bool real(const data*) { return false; }
    template <int N>
    static bool hypercomplex(const data* a) {
        return a->head.subtype == _CARTESIAN_;
    }
};

}  // namespace

void iscartesian(pointer* sp, pointer* pc, pointer* quads) {
    MONADICS<predicate_rules<iscartesian_test>>(sp, pc, quads);
}
