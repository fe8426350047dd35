// isbinary.cpp: ISBINARY.
#include "core/operationtable.h"
#include "monadic/predicates.h"

namespace {

// Binary data are integers and reals marked _BINARY_; characters are refused.
struct isbinary_test {
    static constexpr uint16_t octonionsubtype = _NUMBER_;
    static bool integer(const data* a) { return a->head.subtype == _BINARY_; }
    static bool real(const data* a) { return a->head.subtype == _BINARY_; }
    template <int N>
    static bool hypercomplex(const data*) {
        return false;
    }
};

}  // namespace

void isbinary(pointer* sp, pointer* pc, pointer* quads) {
    MONADICS<predicate_rules<isbinary_test>>(sp, pc, quads);
}
