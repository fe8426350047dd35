// ceiling.cpp: CEILING.
#include "core/operationtable.h"
#include "monadic/flooring.h"

// The rules come from flooring.h; the true argument selects rounding up.
void ceiling(pointer* sp, pointer* pc, pointer* quads) { withtolerancekept<wholerules<true>>(sp, pc, quads); }
