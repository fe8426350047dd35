// globals.h: the globals shared by the machine, the main loop and the operations.
//
// Defined in globals.cpp. The number kernel's error channel, aplerr, is
// number/math.h's. The per-context rows (MAXCONTEXTS of them) are set up
// by main for context 0 only; context 1 exists so that a push from the last
// cell of stack row 0 still lands inside the array.
#ifndef QUENTH_CORE_GLOBALS_H
#define QUENTH_CORE_GLOBALS_H

#include "core/structures.h"

extern pointer* stacktop;       // the highest cell a push may start from
extern double operations;       // element operations of the current top-level program
extern uint64_t operators;      // cells executed in the current top-level program
extern pointer summation;       // scratch scalar template: rank 0, ISSCALAR, 1 element
extern data* scalaricus;        // permanent one-cell block reused by the dyadic engine

// Context state: the global table and scope chain, the system-variable cells,
// the data stack with its push limit, and the top-level program area.
extern symbols* memory[MAXCONTEXTS];
extern symtabs* variables[MAXCONTEXTS];
extern pointer quads[MAXCONTEXTS][NUMOFQUADS];
extern pointer stack[MAXCONTEXTS][MAXSTACK];
extern pointer* stacktops[MAXCONTEXTS];
extern pointer instructions[MAXCONTEXTS][MAXINSTRUCTIONS];

// Options of the command line.
extern unsigned char timing;                // -t: time of every top-level run
extern unsigned char performance;           // -p: operators and operations per second
extern unsigned char processor_performance; // -pp: operations per MHz
extern unsigned MHz;                        // the processor speed given with -pp
extern unsigned char opstime;               // -i, -is: time of every instruction
extern unsigned char just_summary;          // -is: only the summary at exit
extern unsigned char constraindirectories;  // file names must stay below the working directory

// Time stamps, in seconds of the wall clock (seconds + microseconds / 1e6, as
// `wallclock` of system.h takes them).
extern double tval;             // the last stamp taken
extern double prevtime;         // where the per-run reports measure from
extern double duration;         // seconds of the last nested run, or of the top-level run

#endif
