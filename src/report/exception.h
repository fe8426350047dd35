// exception.h: the one error mechanism of Quenth.
//
// Every failure is reported by number through `exception`, which prints the
// message (and, for positive numbers, the current cell and perhaps the top of
// the stack) and returns, or ends the interpreter, or jumps, by the number's
// range:
//
//   number <= -1000    a caught signal (-1000 - signal): report, then jump
//                      (or, at the third bus error or segmentation fault, exit)
//   -999 ... 0         "\n" and the text of |number|, no newline; returns
//                      (main prints the greeting, number 0, this way)
//   999                prints nothing, sets `endprocess`, jumps with -1
//   other numbers > 0  "\n" text "\n" and the dumps; returns, and the caller
//                      decides: an operation jumps, a warning goes on
//
// A jump to the innermost recovery point is a thrown ErrorJump; the recovery
// points (the compiler and every level-0 run of the machine) catch it. A
// longjmp over C++ frames would skip destructors, which is undefined, so every
// error path of the program throws.
//
// The synchronous fault signals (segmentation fault, bus error, arithmetic
// exception) cannot throw from a handler: they print their report in the
// handler and siglongjmp to `*fault_recovery`, the sigjmp_buf armed by the same
// recovery points, with the error number of the signal as the value. With no
// recovery point armed they report and exit. Interrupt and quit only set
// `interrupt_pending`; the machine loop, the printer and the engines' walks
// over nested values (each nested pair or element, each step of a fold through
// a function) call `pollinterrupt` at safe points, which then reports
// "\n** User interrupt. **\n", marks the top of the stack bad and throws.
// Printing or jumping from an asynchronous handler could leave the heap or a
// reference count half-changed.
//
// Before anything can raise or allocate, the stack and the reference counts
// must be valid: a jump abandons the frames above the recovery point without
// releasing anything they hold.
//
// Arming a recovery point. A recovery point arms both kinds of jump at once:
// it saves the previous `fault_recovery`, points it at a local sigjmp_buf
// filled by sigsetjmp (with the signal mask saved, so that a jump out of a
// handler unblocks the signal again), catches ErrorJump, and restores the
// previous `fault_recovery` on every way out. Copy this pattern:
//
//     sigjmp_buf here;
//     sigjmp_buf* const outer = fault_recovery;
//     int jumped = sigsetjmp(here, 1);     // 0 now; the signal's number after a fault
//     if (jumped == 0) {
//         fault_recovery = &here;
//         try {
//             ... the work (compile, or run the machine at level 0) ...
//         } catch (const ErrorJump& jump) {
//             jumped = jump.value;         // -1, or the number of an interrupt
//         }
//     }
//     fault_recovery = outer;
//     if (jumped != 0) {
//         ... recover: the compiler returns no program, the machine discards ...
//     }
//
// A recovery point also catches StorageExhausted and any other bad_alloc,
// reports 27 for it and recovers as from a jump with -1.
//
// or call `withrecovery(work, recover)` below, which is exactly that. Locals of
// the arming function that the work changes and the recovery reads must be
// `volatile` (a siglongjmp does not restore registers), and the frames between
// the recovery point and a fault should own nothing with a destructor: a fault
// skips them without unwinding.
//
// Signals: the first signal state set, first thing at start-up, installs the
// one handler for interrupt, quit, bus error, arithmetic exception and
// segmentation fault. The states then only set a flag the handler reads: `setsignalsreading`
// while the main loop (or the step prompt) reads a program (interrupt and
// quit ignored, bus error default), `setsignalsrunning` while it runs
// (interrupt and quit noted for the next safe point, the faults caught).
// Interrupt and quit do not restart an interrupted system call: every wait
// for input handles EINTR (polling the interrupt, or waiting again).
#ifndef QUENTH_REPORT_EXCEPTION_H
#define QUENTH_REPORT_EXCEPTION_H

#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <new>

#include "core/structures.h"

// The value carried by a jump: -1, or the error number of a caught signal;
// never 0 (withrecovery and the pattern above take 0 for "no jump").
struct ErrorJump {
    int value;
};

// A request for storage that the C++ library could not have: thrown by the
// program's operator new, reported as 27 by the recovery point that catches
// it. As a bad_alloc it is what the library's own containers expect; as an
// ErrorJump it passes every cleanup on the way that releases and rethrows.
// Every 27 jumps with one: reported is set when 27 was reported already.
struct StorageExhausted : std::bad_alloc, ErrorJump {
    bool reported;
    explicit StorageExhausted(bool reported = false) : ErrorJump{-1}, reported(reported) {}
};

extern int A_Problem;               // the top of the stack is bad
extern unsigned char PrintOut;      // a value is being printed
extern unsigned char endprocess;    // the interpreter is to end
extern int16_t violations;          // bus errors and segmentation faults so far

/* A value left half-changed. The scalar engines write over an operand's own
 * block only where nothing can refuse a cell once the first is written; what
 * cannot be foreseen (an interrupt, or storage refused, part way through a
 * long walk in place) leaves the operand half-changed, and it cannot be put
 * back. The engine then records the operand's slot, with the block it was
 * rewriting, as the jump passes (markhalfchanged); the level-0 error exit
 * takes the record (takehalfchanged) and discards that value, with its
 * message, where it still lies on the run's stack. */
void markhalfchanged(const pointer* slot);
// The slot recorded, when it lies from `from` to `to` and still holds the
// block that was being rewritten, else null; the record is cleared.
pointer* takehalfchanged(pointer* from, pointer* to);

/* What is running. The compiler and the machine set these as they start and
 * end their work; storage, the reporter, the printer and the operations below
 * them only read them, so that none of those needs the compiler or the
 * machine. A compilation takes no interrupt: its reads are set up to ignore
 * one, and the walks that poll for an interrupt elsewhere do not poll in it. */
extern bool compilerrunning;        // a compilation is under way (the compiler's entry sets it)
inline bool compiling() { return compilerrunning; }
extern unsigned char stepping;      // step and trace output allowed
extern unsigned char Trace;         // every level traces (TRACE ALL)
extern unsigned char Step;          // every level steps (STEP ALL)
extern unsigned char Watching;      // Trace | Step

// Armed by each recovery point for the fault signals; null when none is armed.
// Volatile: a signal handler reads it, so that the store of a recovery point
// must not be optimised away when the guarded work makes no call.
extern sigjmp_buf* volatile fault_recovery;
// Set by the interrupt and quit handlers: the signal number, or 0.
extern volatile sig_atomic_t interrupt_pending;

// The constant text of error number n (n >= 0). Every number without a text of
// its own, 999 included, gives the farewell "--- Good bye. (999) ---".
const char* errors(int n);

// The reporter. spp: address of the caller's stack pointer, or null; pc: the
// current instruction cell, or null. Returns for -999 ... 0 and for positive
// numbers other than 999; never returns for 999 and for -1000 and below.
// Allocates nothing, so that it works when storage is exhausted.
void exception(int number, pointer** spp, pointer* pc);

// Reports number as exception(number, null, null) does and jumps with -1
// (for 27 a StorageExhausted, marked reported).
[[noreturn]] void exceptionjump(int number);

// Jumps to the innermost recovery point with the given value.
[[noreturn]] void errorjump(int value);

// Reports and jumps: the error path of every operation.
[[noreturn]] void exceptionthrow(int number, pointer** spp, pointer* pc);

// The signal handler of the caught signals, and an empty one (installed nowhere).
void signalexception(int signal);
void ignoresignal(int signal);

// The two signal states. The first of them set installs `signalexception` for
// the caught signals, on an alternate stack so that a stack overflow is
// reported too.
void setsignalsreading();           // interrupt, quit ignored; bus error default
void setsignalsrunning();           // interrupt, quit, bus error, arithmetic exception caught

// Reports the pending interrupt (which jumps); called by pollinterrupt only.
[[noreturn]] void raiseinterrupt();

// Called at safe points: when an interrupt arrived, reports it and jumps.
inline void pollinterrupt() {
    if (interrupt_pending) [[unlikely]]
        raiseinterrupt();
}

// Reports 27 for storage the C++ library could not have; the jump's value.
int storagejump();

// A recovery point as a function: runs work(); when it jumps (a thrown
// ErrorJump or a fault's siglongjmp), runs recover(value) with the jump's value
// (-1, or the error number of the signal). `fault_recovery` is restored on
// every way out. Not inlined: a function that calls sigsetjmp never is.
template <typename Work, typename Recover>
void withrecovery(Work&& work, Recover&& recover) {
    sigjmp_buf here;
    sigjmp_buf* const outer = fault_recovery;
    int jumped = sigsetjmp(here, 1);
    if (jumped == 0) {
        fault_recovery = &here;
        try {
            work();
        } catch (const StorageExhausted& storage) {
            jumped = storage.reported ? -1 : storagejump();
        } catch (const ErrorJump& jump) {
            jumped = jump.value;
        } catch (const std::bad_alloc&) {
            jumped = storagejump();
        }
    }
    fault_recovery = outer;
    if (jumped != 0) recover(jumped);
}

// Reports 806 and jumps when the C stack has less room left than one more
// level of a recursive walk may need. Called at the head of each level.
void checkstackroom();
// The head of a level of a walk that holds no storage a jump would lose:
// checkstackroom, then a safe point for a pending interrupt. A value shared
// at many levels has far more ways down than blocks, and such a walk goes
// down every one.
void enterlevel();

#endif
