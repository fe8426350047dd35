// isnumber.cpp: ISNUMBER.
#include "core/operationtable.h"
#include "monadic/predicates.h"

namespace {

// Numbers marked as plain numbers; characters are refused.
struct isnumber_test {
    // An octonion's answer is marked _NUMBER_, where predicate_rules marks the other answers
    // _BOOLEAN_.
    static constexpr uint16_t octonionsubtype = _NUMBER_;
    // The mark alone decides and the value is not read: a 7 marked _BINARY_ gives 0.
    static bool integer(const data* a) { return a->head.subtype == _NUMBER_; }
    static bool real(const data* a) { return a->head.subtype == _NUMBER_; }
    template <int N>
    static bool hypercomplex(const data* a) {
        return a->head.subtype == _NUMBER_;
    }
};

}  // namespace

void isnumber(pointer* sp, pointer* pc, pointer* quads) {
    MONADICS<predicate_rules<isnumber_test>>(sp, pc, quads);
}
