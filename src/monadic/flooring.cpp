// flooring.cpp: FLOOR.
#include "monadic/flooring.h"
#include "core/operationtable.h"

// Rounds down, with sign +1 in the shared rules; a throw puts any #CT kept aside back into its
// slot.
void flooring(pointer* sp, pointer* pc, pointer* quads) { withtolerancekept<wholerules<false>>(sp, pc, quads); }
