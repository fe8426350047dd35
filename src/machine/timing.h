// timing.h: the per-token timing of -i and -is.
//
// With `opstime` on, every instruction cell that finishes normally adds its
// elapsed seconds, their square and the element operations it produced (1 when
// it produced none) to the record of its token. The time of a nested run (a
// call, DIP, ...) is taken out of the instruction that started it. Main prints
// the table at exit.
#ifndef QUENTH_MACHINE_TIMING_H
#define QUENTH_MACHINE_TIMING_H

#include "core/structures.h"
#include "core/tokens.h"

extern t_per_op InstructionTiming[NUMBER_OF_TOKENS];

#endif
