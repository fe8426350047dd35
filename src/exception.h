// exception.h: the one error mechanism of Quenth.
//
// Every failure is reported by number through `exception`, which prints the
// message (and, for positive numbers, the current cell and perhaps the top of
// the stack) and returns, or ends the interpreter, or jumps, by the number's
// range. A jump to the innermost recovery point is a thrown ErrorJump; the
// recovery points (the compiler and every level-0 run of the machine) catch it.
// The synchronous fault signals (segmentation fault, bus error, arithmetic
// exception) cannot throw from a handler: they print their report and
// siglongjmp to `fault_recovery`, the sigjmp_buf armed by the same recovery
// points. Interrupt and quit only raise `interrupt_pending`; the machine loop
// and the printer poll it with `pollinterrupt` and raise the report at that
// safe point.
//
// Before anything can raise or allocate, the stack and the reference counts
// must be valid: a jump abandons the frames above the recovery point without
// releasing anything they hold.
#ifndef QUENTH_EXCEPTION_H
#define QUENTH_EXCEPTION_H

#include <csetjmp>
#include <csignal>
#include <cstdint>

#include "structures.h"

// The value carried by a jump: -1, or the error number of a caught signal.
struct ErrorJump {
    int value;
};

extern int A_Problem;               // the top of the stack is bad
extern unsigned char PrintOut;      // a value is being printed
extern unsigned char stepping;      // step and trace output allowed
extern unsigned char endprocess;    // the interpreter is to end
extern int16_t violations;          // bus errors and segmentation faults so far

// Armed by each recovery point for the fault signals; null when none is armed.
extern sigjmp_buf* fault_recovery;
// Set by the interrupt and quit handlers: the signal number, or 0.
extern volatile sig_atomic_t interrupt_pending;

// The constant text of error number n (n >= 0).
const char* errors(int n);

// The reporter. spp: address of the caller's stack pointer, or null; pc: the
// current instruction cell, or null. Returns for -999 ... 0 and for positive
// numbers other than 999; never returns for 999 and for -1000 and below.
void exception(int number, pointer** spp, pointer* pc);

// Reports number as exception(number, null, null) does and jumps with -1.
[[noreturn]] void exceptionjump(int number);

// Jumps to the innermost recovery point with the given value.
[[noreturn]] void errorjump(int value);

// Reports and jumps: the error path of every operation.
[[noreturn]] void exceptionthrow(int number, pointer** spp, pointer* pc);

// The signal handler of the caught signals, and an empty one.
void signalexception(int signal);
void ignoresignal(int signal);

// Called at safe points: when an interrupt arrived, reports it (which jumps).
void pollinterrupt();

#endif
