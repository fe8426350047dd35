// reductions.cpp: the two reductions, each the shared driver along one axis.
//   REDUCE           along shape cell 0 (SUM, PRODUCT, ALL, ANY, SMALLEST,
//                    LARGEST and every function followed by the reduction
//                    symbol): a run is L adjacent cells.
//   REDUCELASTAXIS   along the last shape cell (SUMROWS, PRODUCTROWS and the
//                    other ROWS and LASTAXIS words): a run is L cells N apart.
#include "reduction/driver.h"

void reduce(pointer** spp, pointer* pc, pointer* quads) { reduction<FirstAxis>(spp, pc, quads); }

void reducelastaxis(pointer** spp, pointer* pc, pointer* quads) { reduction<LastAxis>(spp, pc, quads); }
