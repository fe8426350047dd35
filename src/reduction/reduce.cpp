// reduce.cpp: REDUCE, the reduction along shape cell 0 (SUM, PRODUCT, ALL,
// ANY, SMALLEST, LARGEST and every function followed by the reduction symbol).
// A run is L adjacent cells; the whole operation is the shared driver.
#include "reduction/driver.h"

void reduce(pointer** spp, pointer* pc, pointer* quads) { reduction<FirstAxis>(spp, pc, quads); }
