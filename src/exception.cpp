// exception.cpp: placeholder until the reporter is written.
#include "exception.h"

#include <cstdio>

int A_Problem;
unsigned char PrintOut, stepping, endprocess;
int16_t violations;
sigjmp_buf* fault_recovery;
volatile sig_atomic_t interrupt_pending;

const char* errors(int) { return ""; }
void exception(int number, pointer**, pointer*) { std::fprintf(stderr, "\nerror %d\n", number); }
// The report returns, so the jump after it keeps the noreturn promise; the value thrown is -1
// whatever the number.
void exceptionjump(int number) { exception(number, nullptr, nullptr); errorjump(-1); }
// Unwinding runs the destructors of locals up to the catch; with no ErrorJump handler on the call
// path, the throw ends the process.
void errorjump(int value) { throw ErrorJump{value}; }
void exceptionthrow(int number, pointer** spp, pointer* pc) { exception(number, spp, pc); errorjump(-1); }
void signalexception(int) {}
void ignoresignal(int) {}
void pollinterrupt() {}
