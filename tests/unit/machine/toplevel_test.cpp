// toplevel_test.cpp: what a failed top-level program leaves on the stack.
// A failure inside a nested run (LOOP, a call, EXECUTE, READ) comes after
// those instructions took their operands, so the top at the recovery point
// may be a value an earlier program left: it stays as it was, and only a
// value the failed program pushed is replaced.
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "report/exception.h"
#include "session.h"
#include "storage/blocks.h"

namespace {

// One interrupt, delivered as the interpreter's handler delivers it: only
// while a program runs, not while it is compiled. The timer ticks until one
// lands in the run, so a compilation slowed by a loaded machine cannot take
// the interrupt meant for the run.
volatile sig_atomic_t delivered;

void interruptnow(int) {
    if (delivered || compiling()) return;
    delivered = 1;
    interrupt_pending = SIGINT;
}

void armtimer() {
    delivered = 0;
    itimerval every{};
    every.it_value.tv_usec = 20000;
    every.it_interval.tv_usec = 20000;
    setitimer(ITIMER_REAL, &every, nullptr);
}

void disarmtimer() {
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    interrupt_pending = 0;
}

class Recovery : public ScratchSession {
protected:
    // The two values every failure below must leave as they are.
    void earliervalues() {
        dropstack();
        run("77 'keep' .");
        ASSERT_EQ(sp - &stack[0][0], 2);
    }

    // The stack holds the earlier values and at most the operands that the
    // failed program pushed for its failing instruction (LOOP's two), which
    // come back as they were, or its bad top replaced by an empty vector.
    void expectearliervalues(const std::string& program) {
        const long above = sp - &stack[0][0] - 2;
        EXPECT_TRUE(above >= 0 && above <= 2) << program << ": " << above << " cells above the earlier values";
        while (sp > &stack[0][2]) dropreference(sp--);
        EXPECT_EQ(run(".").out, "\n\nkeep") << program;
        EXPECT_EQ(run("DISCARD .").out, "\n\n 77") << program;
    }
};

// Wherever the interrupt comes in the run (usually inside the nested run, at
// worst before it), the values from before the program stay.
TEST_F(Recovery, AnInterruptInsideANestedRunKeepsTheValuesOfEarlierPrograms) {
    run("NILADIC 0 100000000 DYADIC ADD ; LOOP ; @spin SET .");
    run("'0 100000000 DYADIC ADD ; LOOP .' 'spinning' TEXTWRITE .");
    dropstack();
    struct sigaction action{}, old{};
    action.sa_handler = interruptnow;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &old);
    for (const char* program : {
             "0 100000000 DYADIC ADD ; LOOP .",   // LOOP took its operands
             "spin YIELDTO .",                    // a call
             "MONADIC spin EXECUTE ; @w SET 0 w EXECUTE .",
             "'spinning' READ .",                 // a program read from a file
             "MONADIC 5 SLEEP ; @z SET 0 z EXECUTE .",
         }) {
        SCOPED_TRACE(program);
        earliervalues();
        armtimer();
        Session::output shown = run(program);
        disarmtimer();
        EXPECT_NE(shown.out.find("User interrupt"), std::string::npos) << shown.out;
        expectearliervalues(program);
    }
    sigaction(SIGALRM, &old, nullptr);
}

// The top a failed program pushed itself is still replaced by an empty vector.
TEST_F(Recovery, AnInterruptedValueThatTheProgramPushedIsDiscarded) {
    run("NILADIC 3 0 100000000 DYADIC ADD ; LOOP ; @spin3 SET .");
    dropstack();
    earliervalues();
    struct sigaction action{}, old{};
    action.sa_handler = interruptnow;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &old);
    armtimer();
    Session::output shown = run("5 spin3 YIELDTO .");
    disarmtimer();
    sigaction(SIGALRM, &old, nullptr);
    EXPECT_NE(shown.out.find("Discarding the bad TOS value"), std::string::npos) << shown.out;
    ASSERT_EQ(sp - &stack[0][0], 3);
    EXPECT_EQ(run(".").out, "\n\n.\n");
    expectearliervalues("5 spin3 YIELDTO .");
}

#ifdef QUENTH_FAULT_INJECTION
// Exhausted storage at any allocation of a program's run inside READ or
// LOOP leaves the values from before the program.
TEST_F(Recovery, ExhaustedStorageInsideANestedRunKeepsTheValuesOfEarlierPrograms) {
    run("'100 INTERVAL 2 MULTIPLY (1 2) CATENATE .' 'numbers' TEXTWRITE .");
    dropstack();
    for (const char* program : {
             "'numbers' READ SHAPE .",
             "(0) 5 DYADIC DISCARD 100 INTERVAL CATENATE ; LOOP SHAPE .",
         }) {
        SCOPED_TRACE(program);
        earliervalues();
        long start = allocationsmade();
        run(program);
        const long requests = allocationsmade() - start;
        while (sp > &stack[0][2]) dropreference(sp--);
        for (long n = 1; n <= requests && !HasFailure(); ++n) {
            FILE* input = opencaptured(program);
            ASSERT_NE(input, nullptr);
            stacktop = stacktops[0];
            int32_t cells = fill(area, variables[0], quads[0], input, nullptr, NORMAL);
            failallocation(n);
            if (cells > 0) sp = machine(area, variables[0], bottom, bottom, sp, quads[0], 0);
            failallocation(0);
            releaseprogram(area);
            closecaptured(input);
            expectearliervalues(std::string(program) + " with allocation " + std::to_string(n) + " refused");
            earliervalues();
        }
    }
}
#endif

}  // namespace
