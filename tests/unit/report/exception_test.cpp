// exception_test.cpp: the error numbers, the reporter and the signals.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "report/exception.h"

namespace {

// Checks the error texts, the reporter's output and the turning of signals into reports and jumps,
// comparing real standard output and standard error byte for byte. Tests that stay in this process
// redirect both descriptors around a call and catch ErrorJump inside it. Tests that install signal
// handlers, and may end the process, run in a forked child and are judged by its exit status and
// the text it left behind. Flags such as A_Problem, PrintOut and endprocess are global, so several
// tests set them before the call and clear them afterwards.
struct output {
    std::string out, err;
};

// Standard output and standard error of fn, read back from temporary files.
output capture(const std::function<void()>& fn) {
    // Text still buffered from before would otherwise be written out after the switch and land in
    // the temporary files.
    std::fflush(stdout);
    std::fflush(stderr);
    FILE* sinks[2] = {std::tmpfile(), std::tmpfile()};
    // The duplicates keep the original streams reachable while descriptors 1 and 2 point at the
    // temporary files.
    int saved[2] = {dup(STDOUT_FILENO), dup(STDERR_FILENO)};
    dup2(fileno(sinks[0]), STDOUT_FILENO);
    dup2(fileno(sinks[1]), STDERR_FILENO);
    // An exception leaving fn would skip the restoring below, so callers that expect a jump catch
    // it inside fn.
    fn();
    // The buffers must be emptied while the descriptors still point at the files; after the
    // restore the text would go to the real streams.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved[0], STDOUT_FILENO);
    dup2(saved[1], STDERR_FILENO);
    output result;
    std::string* texts[2] = {&result.out, &result.err};
    for (int i = 0; i < 2; ++i) {
        close(saved[i]);
        // The redirected descriptor shares its file offset with the sink, so after the writes it
        // stands at the end of the text.
        std::rewind(sinks[i]);
        // c is an int so that EOF stays distinct from a byte of 0xFF; it is narrowed only when
        // appended.
        for (int c; (c = std::fgetc(sinks[i])) != EOF;) *texts[i] += static_cast<char>(c);
        std::fclose(sinks[i]);
    }
    return result;
}

// The sign of the status keeps the two endings apart: an exit with 13 gives 13, a death by signal
// 9 gives -9.
struct child {
    int status;  // the exit status, or -signal when killed
    std::string out, err;
};

// Runs fn in a child process whose standard output and error go to files.
child runchild(const std::function<void()>& fn) {
    // The child inherits a copy of the buffers, so unwritten text would turn up in its captured
    // output as well.
    std::fflush(stdout);
    std::fflush(stderr);
    // Opened before the fork, so that parent and child share the same files and the parent can
    // read them once the child has ended.
    FILE* sinks[2] = {std::tmpfile(), std::tmpfile()};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(sinks[0]), STDOUT_FILENO);
        dup2(fileno(sinks[1]), STDERR_FILENO);
        fn();
        // _Exit writes out no buffers, so standard output is flushed by hand; standard error is
        // unbuffered. _Exit also keeps the child from returning into the test runner or running
        // the parent's exit handlers.
        std::fflush(stdout);
        std::_Exit(0);
    }
    int status = 0;
    // Blocks until the child has ended, so the files are complete before they are read.
    waitpid(pid, &status, 0);
    child result{WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status), "", ""};
    std::string* texts[2] = {&result.out, &result.err};
    for (int i = 0; i < 2; ++i) {
        std::rewind(sinks[i]);
        for (int c; (c = std::fgetc(sinks[i])) != EOF;) *texts[i] += static_cast<char>(c);
        std::fclose(sinks[i]);
    }
    return result;
}

// A page that faults on every write: a real segmentation fault, not one raised.
volatile int* guardpage() {
    // The mapping is not released here; the tests call this in a child process, whose end gives it
    // back.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return static_cast<volatile int*>(page);
}

std::string repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// The running hash is passed in and returned, so calls can be chained: hashing "a" and then "b"
// gives the same as hashing "ab". The bytes are taken as unsigned char because a negative char
// would be sign-extended and flip the upper bits too. The product wraps modulo 2^64.
uint64_t fnv1a(uint64_t hash, const std::string& bytes) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace

TEST(Errors, TheGreetingTheFarewellAndNumbersWithoutAText) {
    EXPECT_STREQ(errors(0), "--- Hello. (0) ---");
    // The fallback text serves gaps between numbers that have a text, such as 45, as well as
    // numbers far past them, such as 5000.
    for (int n : {999, 45, 159, 160, 5000, 1000, 1005, 1103, 998})
        EXPECT_STREQ(errors(n), "--- Good bye. (999) ---") << n;
}

TEST(Errors, TheTableHas235NumbersEachBeginningWithItsNumber) {
    int count = 0;
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (int n = 0; n < 3000; ++n) {
        std::string text = errors(n);
        // Number 999 has the fallback text itself and so is not counted, while 0 with its greeting
        // is.
        if (text == "--- Good bye. (999) ---") continue;
        ++count;
        if (n > 0) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test: 0 when it matches, npos otherwise.
            EXPECT_EQ(text.rfind(std::to_string(n) + " - ", 0), 0u) << text;
        }
        // The number goes into the hash with its text, so two texts that change places are noticed
        // too.
        hash = fnv1a(hash, std::to_string(n) + "\t" + text + "\n");
    }
    EXPECT_EQ(count, 235);
    // Every byte of every text, as users have always seen them.
    EXPECT_EQ(hash, 0x1defb09871d4bc99ULL);
}

// The hash over the whole table tells only that something changed; these rows show which text did.
// Spellings such as "reqested" and "billenia" are part of the expected bytes.
TEST(Errors, TextsAreKeptByteForByte) {
    struct { int number; const char* text; } rows[] = {
        {1, "1 - non empty variables of dissimilar type are invalid to dyadic."},
        {9, "9 - invalid axis value"},
        {22, "22 - ivalue has been passed an empty variable."},
        {23, "23 - this name has no meaning yet. Please ASSIGN or SET it first."},
        {27, "27 - out of main storage."},
        {47, "47 - argument to grade can't be character"},
        {118, "118 - not grouped, name in use.."},
        {152, "152 - local variable number greater then the number of local variables declared for this function."},
        {700, "700 - Warning: INPUT returned more than 1 result on stack.\n      Discarding all but the last (topmost) element."},
        {800, "800 - not enough arguments on stack for the reqested operation."},
        {949, "949 - Presently time can not be reversed. For a time machine, please address us before several billenia."},
        {991, "991 - an impossible case occured -- something is not as it should be."},
        {996, "996 - Unused exception"},
        {1003, "1003 - Warning: ENCAPSULATE can not work on COMLPLEXED STRUCTURED spaces. The data will not be converted."},
        {1102, "1102 - Reshape can not make spaces in the form of characters!"},
    };
    for (const auto& row : rows) EXPECT_STREQ(errors(row.number), row.text) << row.number;
}

// The sign picks the form. A positive number ends with an empty line and turns stepping on; a
// negative one prints the text of its absolute value without a closing newline and leaves stepping
// alone, so -5 gives the text of 5. Number 27 ends with a single newline and sets A_Problem.
TEST(Reporter, WhatEachNumberPrints) {
    struct { int number; const char* err; } rows[] = {
        {23, "\n23 - this name has no meaning yet. Please ASSIGN or SET it first.\n\n"},
        {1001, "\n1001 - Warning: ENASCII can turn only INTEGERs into CHARACTERs. The data will not be converted.\n\n"},
        {45, "\n--- Good bye. (999) ---\n\n"},          // a positive number without a text
        {0, "\n--- Hello. (0) ---"},                    // the greeting: no newline after it
        {-5, "\n5 - arguments to matrix divide must have ranks <= 2."},
        {-999, "\n--- Good bye. (999) ---"},
        {27, "\n27 - out of main storage.\n"},          // no dumps
    };
    for (const auto& row : rows) {
        // Both flags outlive a call: stepping left at 1 by row 45 would make the row for 0 fail.
        A_Problem = 0;
        stepping = 0;
        output printed = capture([&] { exception(row.number, nullptr, nullptr); });
        EXPECT_EQ(printed.err, row.err) << row.number;
        EXPECT_EQ(printed.out, "") << row.number;
        EXPECT_EQ(stepping, row.number > 0 ? 1 : 0) << row.number;
        EXPECT_EQ(A_Problem, row.number == 27 ? 1 : 0) << row.number;
    }
    A_Problem = 0;
}

TEST(Reporter, APositiveNumberWithACellStartsWithTheMessage) {
    pointer cell{};
    cell.rank = OPERATOR;
    cell.type_details = ISOPERATOR;
    pointer top{};
    pointer* sp = &top;
    A_Problem = 1;
    output printed = capture([&] { exception(23, &sp, &cell); });
    const std::string head = "\n23 - this name has no meaning yet. Please ASSIGN or SET it first.\n\n";
    // Only the beginning is compared, since what follows the message depends on the cell and the
    // stack. If the output is too short, substr returns a shorter string and the comparison fails.
    EXPECT_EQ(printed.err.substr(0, head.size()), head);
    A_Problem = 0;
}

TEST(Reporter, Number999PrintsNothingEndsAndJumps) {
    endprocess = 0;
    output printed = capture([] {
        try {
            exception(999, nullptr, nullptr);
            ADD_FAILURE() << "999 returned";
        } catch (const ErrorJump& jump) {
            EXPECT_EQ(jump.value, -1);
        }
    });
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(printed.out, "");
    EXPECT_EQ(endprocess, 1);
    endprocess = 0;
}

TEST(Reporter, ExceptionjumpReportsAndJumpsWithMinusOne) {
    output printed = capture([] {
        try {
            exceptionjump(993);
        } catch (const ErrorJump& jump) {
            EXPECT_EQ(jump.value, -1);
        }
    });
    // The framing is that of a positive number: one newline before the text and two after it.
    EXPECT_EQ(printed.err, "\n993 - instruction ignored -- not implemented yet.\n\n");
}

TEST(Signals, AUserInterruptIsReportedOnStandardOutput) {
    for (int signal : {SIGINT, SIGQUIT}) {
        for (unsigned char printing : {0, 1}) {
            A_Problem = 0;
            PrintOut = printing;
            output printed = capture([&] {
                try {
                    // A signal is passed to the reporter as -1000 minus its number, so SIGINT, 2,
                    // becomes -1002, and the jump carries the same value.
                    exception(-1000 - signal, nullptr, nullptr);
                    ADD_FAILURE() << "a signal report returned";
                } catch (const ErrorJump& jump) {
                    EXPECT_EQ(jump.value, -1000 - signal);
                }
            });
            // With PrintOut set a further newline comes first, which closes the line a printing
            // had begun.
            EXPECT_EQ(printed.out, std::string(printing ? "\n" : "") + "\n** User interrupt. **\n");
            EXPECT_EQ(printed.err, "");
            EXPECT_EQ(A_Problem, 1);
        }
    }
    PrintOut = 0;
    A_Problem = 0;
}

TEST(Signals, AnUnknownSignal) {
    // The jump is caught inside the captured function, so the descriptors are restored. Unlike a
    // user interrupt, this report goes to standard error.
    output printed = capture([] { EXPECT_THROW(exception(-1000 - SIGTERM, nullptr, nullptr), ErrorJump); });
    EXPECT_EQ(printed.err, "\nUNKNOWN SIGNAL CAUGHT\n");
}

TEST(Signals, AnInterruptWaitsForASafePoint) {
    child run = runchild([] {
        setsignalsrunning();
        // An unblocked signal that a single-threaded process sends itself is delivered before kill
        // returns, so the next line already sees what the handler did: it noted the signal without
        // reporting or jumping.
        kill(getpid(), SIGINT);
        std::fputs(interrupt_pending == SIGINT ? "pending\n" : "not pending\n", stdout);
        int value = 0;
        // The poll makes the report, clears the pending signal and jumps; the second function
        // receives the value of the jump, -1002.
        withrecovery([] { pollinterrupt(); }, [&](int jumped) { value = jumped; });
        std::printf("value %d pending %d problem %d\n", value, int(interrupt_pending), A_Problem);
        pollinterrupt();  // nothing pending: returns
        std::fputs("on\n", stdout);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "pending\n\n** User interrupt. **\nvalue -1002 pending 0 problem 1\non\n");
    EXPECT_EQ(run.err, "");
}

TEST(Signals, WhileReadingAnInterruptIsIgnored) {
    child run = runchild([] {
        setsignalsreading();
        kill(getpid(), SIGINT);
        kill(getpid(), SIGQUIT);
        // Reaching this line at all shows that neither signal ended the child, as their default
        // action would.
        std::printf("pending %d\n", int(interrupt_pending));
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "pending 0\n");
}

TEST(Signals, AnArithmeticExceptionReturnsToTheRecoveryPoint) {
    child run = runchild([] {
        setsignalsrunning();
        int value = 0;
        // SIGFPE is 8, hence -1008. Here the handler itself jumps, without waiting for a poll.
        withrecovery([] { raise(SIGFPE); }, [&](int jumped) { value = jumped; });
        std::printf("value %d restored %d\n", value, fault_recovery == nullptr);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "value -1008 restored 1\n");
    EXPECT_EQ(run.err, "\nFloating point exception.\n");
}

TEST(Signals, AnErrorJumpReachesTheInnermostRecoveryPoint) {
    sigjmp_buf* before = fault_recovery;
    int inner = 0, outer = 0;
    withrecovery(
        [&] {
            withrecovery([] { errorjump(-1); }, [&](int value) { inner = value; });
            // The inner recovery point is gone by now and the outer one is current again, which is
            // why the second jump arrives there with -7.
            EXPECT_NE(fault_recovery, before);
            errorjump(-7);
        },
        [&](int value) { outer = value; });
    EXPECT_EQ(inner, -1);
    EXPECT_EQ(outer, -7);
    EXPECT_EQ(fault_recovery, before);
}

TEST(Signals, TheThirdSegmentationFaultEndsTheProcess) {
    child run = runchild([] {
        setsignalsrunning();
        volatile int* page = guardpage();
        for (int i = 1; i <= 3; ++i) {
            int value = 0;
            // Returning normally from the handler would run the same faulting store again; the
            // jump to the recovery point is what lets the loop go on.
            withrecovery([&] { *page = i; }, [&](int jumped) { value = jumped; });
            std::printf("fault %d value %d\n", i, value);
            // Flushed in each round, so that the lines do not depend on how the third fault ends
            // the process.
            std::fflush(stdout);
        }
        std::fputs("not reached\n", stdout);
    });
    EXPECT_EQ(run.out, "fault 1 value -1011\nfault 2 value -1011\n");
    EXPECT_EQ(run.err, repeat("\nSEGMENTATION VIOLATION\n", 3) +
                           "\n--- SERIOUS INTERNAL ERROR ---\n--- PROCESSING STOPPED --- \n");
    EXPECT_EQ(run.status, (-1000 - SIGSEGV) & 0xFF);  // the low eight bits of -1011: 13
}

// One count serves both signals, and the last one decides the exit status: where SIGBUS is 7, the
// low eight bits of -1007 are 17.
TEST(Signals, BusErrorsAndSegmentationFaultsCountTogether) {
    child run = runchild([] {
        setsignalsrunning();
        withrecovery([] { raise(SIGBUS); }, [](int) {});
        withrecovery([] { raise(SIGSEGV); }, [](int) {});
        withrecovery([] { raise(SIGBUS); }, [](int) {});
    });
    EXPECT_EQ(run.err, repeat("\nSEGMENTATION VIOLATION\n", 3) +
                           "\n--- SERIOUS INTERNAL ERROR ---\n--- PROCESSING STOPPED --- \n");
    EXPECT_EQ(run.status, (-1000 - SIGBUS) & 0xFF);
}

TEST(Signals, AFaultWithoutARecoveryPointReportsAndExits) {
    child run = runchild([] {
        setsignalsrunning();
        *guardpage() = 1;
        std::fputs("not reached\n", stdout);
    });
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "\nSEGMENTATION VIOLATION\n");
    // Without a recovery point the very first fault ends the process, with the usual status but
    // without the lines about a serious internal error.
    EXPECT_EQ(run.status, (-1000 - SIGSEGV) & 0xFF);
}

TEST(Signals, AStackOverflowIsReportedToo) {
    child run = runchild([] {
        setsignalsrunning();
        int value = 0;
        // Each call takes at least 4096 bytes of stack, and reading pad after the inner call keeps
        // the recursion from becoming a loop. Once the stack is used up, a handler can run only on
        // a stack of its own, so this also checks that one is set up.
        std::function<int(int)> deep = [&](int n) -> int {
            volatile char pad[4096];
            pad[0] = static_cast<char>(n);
            return deep(n + 1) + pad[0];
        };
        withrecovery([&] { deep(0); }, [&](int jumped) { value = jumped; });
        std::printf("value %d\n", value);
    });
    EXPECT_EQ(run.out, "value -1011\n");
    EXPECT_EQ(run.err, "\nSEGMENTATION VIOLATION\n");
}
