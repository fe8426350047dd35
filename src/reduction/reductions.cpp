// reducelastaxis.cpp: REDUCELASTAXIS, the reduction along the last shape cell
// (SUMROWS, PRODUCTROWS and the other ROWS and LASTAXIS words). A run is L
// cells N apart; the whole operation is the shared driver.
#include "reduction/driver.h"

void reducelastaxis(pointer** spp, pointer* pc, pointer* quads) {
    reduction<LastAxis>(spp, pc, quads);
}
