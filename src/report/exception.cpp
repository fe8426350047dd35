// exception.cpp: the reporter, the jumps, the signal handlers and states, and
// the room left on the C stack.
#include "report/exception.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "report/printer.h"

int A_Problem;
unsigned char PrintOut, stepping, endprocess;
bool compilerrunning;
unsigned char Trace;
unsigned char Step;
unsigned char Watching;
int16_t violations;
sigjmp_buf* volatile fault_recovery;
volatile sig_atomic_t interrupt_pending;

/* The value left half-changed: its slot and the block being rewritten. */
namespace {
const pointer* halfchangedslot;
const data* halfchangedblock;
}  // namespace

void markhalfchanged(const pointer* slot) {
    halfchangedslot = slot;
    halfchangedblock = slot->data_pointer;
}

pointer* takehalfchanged(pointer* from, pointer* to) {
    const pointer* slot = halfchangedslot;
    halfchangedslot = nullptr;
    if (!slot || slot < from || slot > to || slot->data_pointer != halfchangedblock) return nullptr;
    return from + (slot - from);
}

/* The reporter and the jumps.
 *
 * The reporter writes with stdio on the unbuffered standard error, or with
 * write(2) for the fault reports that a signal handler prints, and allocates
 * nothing: it must work when storage is exhausted (27) and inside a handler. */
namespace {

void writeerror(const char* text) {
    size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t written = ::write(STDERR_FILENO, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

bool isfault(int signal) { return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE; }

// The report of a caught signal, and its jump. The synchronous faults return to
// the armed sigjmp_buf (a throw cannot leave a signal handler); the others are
// raised by pollinterrupt in ordinary code and throw.
[[noreturn]] void signalreport(int number) {
    int signal = -1000 - number;
    if (signal == SIGINT || signal == SIGQUIT) {
        if (PrintOut) std::fputs("\n", stdout);
        std::fputs("\n** User interrupt. **\n", stdout);
        A_Problem = 1;
    } else if (signal == SIGFPE) {
        writeerror("\nFloating point exception.\n");
    } else if (signal == SIGBUS || signal == SIGSEGV) {
        writeerror("\nSEGMENTATION VIOLATION\n");
        if (++violations > 2) {
            writeerror("\n--- SERIOUS INTERNAL ERROR ---\n--- PROCESSING STOPPED --- \n");
            std::fflush(stdout);
            std::_Exit(number);  // the system keeps the low eight bits
        }
    } else {
        std::fputs("\nUNKNOWN SIGNAL CAUGHT\n", stderr);
    }
    if (isfault(signal)) {
        if (!fault_recovery) {  // no recovery point to return to: nothing can go on
            std::fflush(stdout);
            std::_Exit(number);
        }
        siglongjmp(*fault_recovery, number);
    }
    errorjump(number);
}

// The elements a report of the compiler writes of a value. An interrupt waits
// while the compiler runs, so such a report cannot be broken off: a constant
// whose cells share a nested value can stand for more elements than any
// output could take.
constexpr uint64_t COMPILERREPORT = 10000;

// Writes the dumps of the instruction and of the top of the stack. Standard
// error is unbuffered, so they go through a buffered stream of its own on the
// same descriptor, made once, and are flushed at the end: a large value would
// otherwise cost a write for every number. Should that stream not be had,
// they go straight out.
void writedumps(pointer** spp, pointer* pc) {
    static FILE* const buffered = [] {
        FILE* stream = fdopen(STDERR_FILENO, "w");
        if (stream) setvbuf(stream, nullptr, _IOFBF, 1 << 16);
        return stream;
    }();
    FILE* out = buffered ? buffered : stderr;
    try {
        const uint64_t most = compiling() ? COMPILERREPORT : UINT64_MAX;
        if (pc) dumpfirst(out, "Instruction:\n", *pc, most);
        if (spp && *spp && A_Problem) dumpfirst(out, "Top of stack:\n", **spp, most);
    } catch (...) {
        std::fflush(out);
        throw;
    }
    std::fflush(out);
}

}  // namespace

void exception(int number, pointer** spp, pointer* pc) {
    if (number <= -1000) signalreport(number);
    if (number == 999) {
        endprocess = 1;
        errorjump(-1);
    }
    if (number <= 0) {
        std::fputs("\n", stderr);
        std::fputs(errors(-number), stderr);
        return;
    }
    stepping = 1;
    std::fputs("\n", stderr);
    std::fputs(errors(number), stderr);
    std::fputs("\n", stderr);
    if (number == 27) {  // storage is exhausted: no dumps
        A_Problem = 1;
        return;
    }
    std::fputs("\n", stderr);
    writedumps(spp, pc);
}

void exceptionjump(int number) {
    exception(number, nullptr, nullptr);
    if (number == 27) throw StorageExhausted(true);
    errorjump(-1);
}

void errorjump(int value) { throw ErrorJump{value}; }

int storagejump() {
    exception(27, nullptr, nullptr);
    return -1;
}

void exceptionthrow(int number, pointer** spp, pointer* pc) {
    exception(number, spp, pc);
    errorjump(-1);
}

/* The signal handlers.
 *
 * The handlers are installed once, before anything else at start-up, and
 * never change: what a signal does depends on `signalsrunning`, which the two
 * signal states set. A fault is reported at once and leaves by siglongjmp;
 * an interrupt, quit or any other caught signal is only noted while a program
 * runs, and pollinterrupt raises it at the next safe point; while a program
 * is read, interrupt and quit are ignored and a bus error takes the system's
 * default action. Interrupt and quit do not restart an interrupted system
 * call: an open or a read that waits (a terminal, a pipe with no writer) ends
 * with EINTR, and its caller polls the interrupt or waits again. */
namespace {

volatile sig_atomic_t signalsrunning;

}  // namespace

void signalexception(int signal) {
    if (signal == SIGBUS && !signalsrunning) {
        std::signal(SIGBUS, SIG_DFL);  // the default action, once the handler returns
        raise(SIGBUS);
        return;
    }
    if (isfault(signal)) signalreport(-1000 - signal);
    if (signalsrunning) interrupt_pending = signal;
}

void ignoresignal(int) {}

void raiseinterrupt() {
    int signal = interrupt_pending;
    interrupt_pending = 0;
    signalreport(-1000 - signal);
}

namespace {

// The handler's own stack: a segmentation fault from a stack overflow has no
// stack left to run on.
alignas(16) char alternatestack[64 * 1024];

void installhandler(int signal, int flags) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = signalexception;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags | SA_ONSTACK;
    sigaction(signal, &action, nullptr);
}

void installsignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    stack_t stack;
    stack.ss_sp = alternatestack;
    stack.ss_size = sizeof alternatestack;
    stack.ss_flags = 0;
    sigaltstack(&stack, nullptr);
    installhandler(SIGINT, 0);
    installhandler(SIGQUIT, 0);
    for (int fault : {SIGBUS, SIGFPE, SIGSEGV}) installhandler(fault, SA_RESTART);
}

}  // namespace

void setsignalsreading() {
    installsignals();
    signalsrunning = 0;
}

void setsignalsrunning() {
    installsignals();
    signalsrunning = 1;
}

/* Room on the C stack.
 *
 * The walks recurse once per level of nesting, and nesting has no bound of
 * its own. The stack's lowest address is asked of the thread library once; a
 * level that finds less than STACKRESERVE above it refuses to go deeper. The
 * reserve covers the report and the unwinding of the jump, with room to spare
 * for the larger frames of the sanitizer build. */
namespace {

constexpr size_t STACKRESERVE = size_t(512) << 10;

const char* lowestframe() {
    pthread_attr_t attributes;
    void* base = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstack(&attributes, &base, &size);
        pthread_attr_destroy(&attributes);
    }
    if (!base || size <= 2 * STACKRESERVE) exceptionjump(991);  // no stack we could reason about
    return static_cast<const char*>(base) + STACKRESERVE;
}

}  // namespace

void checkstackroom() {
    static const char* const lowest = lowestframe();
    if (static_cast<const char*>(__builtin_frame_address(0)) < lowest) [[unlikely]]
        exceptionjump(806);
}

/* Ways down.
 *
 * Nested values share their blocks, and the walks below go down every way to
 * a shared block: a value of a few dozen cells, reshaped at each of forty
 * levels, has a trillion ways down. Every nested value the count of ENLIST
 * and the walks of MATCH enter is a safe point for a pending interrupt; they
 * hold no storage of their own, and their callers make their results after
 * them. */
void enterlevel() {
    checkstackroom();
    pollinterrupt();
}
