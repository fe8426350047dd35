// leftbehind_test.cpp: programs that once left storage behind on their error
// paths. Each is run again and again in one session: after the first run
// (which may enter names for good), a run must leave the count of live
// blocks where it found it. A block leaked by the interpreter's own stack
// (cells above the top after a jump) is still reachable, so the leak checker
// of the sanitizer build alone does not see these.
#include <sys/time.h>

#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "report/exception.h"
#include "session.h"
#include "storage/references.h"

namespace {

// The interrupt a user sends, as the interpreter's own handler notes it.
void interruptnow(int) { interrupt_pending = SIGINT; }

// While it lives, the real-time timer's signal is such an interrupt.
struct alarminterrupts {
    struct sigaction old{};
    alarminterrupts() {
        struct sigaction action{};
        action.sa_handler = interruptnow;
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, &old);
    }
    ~alarminterrupts() { sigaction(SIGALRM, &old, nullptr); }
    alarminterrupts(const alarminterrupts&) = delete;
    alarminterrupts& operator=(const alarminterrupts&) = delete;
};

class LeftBehind : public Session {
protected:
    // Runs text with an interrupt timed to come after `microseconds` (under
    // alarminterrupts) and drops the stack; the timer is then off and no
    // interrupt is left pending.
    output interrupted(const std::string& text, long microseconds) {
        itimerval after{};
        after.it_value.tv_sec = microseconds / 1000000;
        after.it_value.tv_usec = microseconds % 1000000;
        setitimer(ITIMER_REAL, &after, nullptr);
        output shown = run(text);
        dropstack();
        const itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        interrupt_pending = 0;
        return shown;
    }
};

struct program {
    const char* what;
    const char* text;
};

const program programs[] = {
    // A reduction whose function fails: the two cells it pushed for the
    // function (nested elements of the argument, scalar cells) were kept.
    {"a reduction over nested values that do not conform", "((1 2) (3 4 5)) SUM ."},
    {"a reduction over characters", "((1 2) ('a' 'b')) SUM ."},
    {"a right-to-left reduction that fails", "((1 2) (3 4 5) (6 7)) SUBTRACT REDUCE ."},
    // A monadic function refusing a cell inside a nested value: the copy of
    // the nested value kept the reference it took.
    {"a monadic function refused inside a nested value", "((1 2) 'ab') CEILING ."},
    {"a monadic function refused two levels down", "((1 ('ab' 2)) 'ab') FLOOR ."},
    // A named constant as a shape: the shape block kept the name's count.
    {"a named constant as the shape", "2 T RESHAPE ."},
    {"a named constant among the extents", "(1 2) (2 T) RESHAPE ."},
    {"a named constant and a real among the extents", "(1 2) (T 2.0) RESHAPE ."},
};

TEST_F(LeftBehind, ErrorPathsGiveBackWhatTheyMade) {
    if (liveblocks() < 0) GTEST_SKIP() << "live blocks are counted only in builds with assertions";
    for (const program& p : programs) {
        SCOPED_TRACE(p.what);
        run(p.text);
        dropstack();
        const long before = liveblocks();
        for (int k = 0; k < 3; ++k) {
            run(p.text);
            dropstack();
        }
        EXPECT_EQ(liveblocks(), before) << p.text;
    }
}

// An interrupt abandons the levels of the functions that were running: the
// values they held on the stack above the level-0 top go with them.
TEST_F(LeftBehind, AnInterruptGivesBackTheValuesOfAbandonedLevels) {
    if (liveblocks() < 0) GTEST_SKIP() << "live blocks are counted only in builds with assertions";
    // f is entered for good before the count is taken; the timer may come
    // at any point of the runs that follow.
    run("NILADIC (1 (2 3)) 1 100000000 MONADIC (4 (5 6)) DISCARD DISCARD ; LOOP ; @f SET .");
    dropstack();
    const std::string program = "f EXECUTE .";
    const long before = liveblocks();
    {
        alarminterrupts timer;
        for (int k = 0; k < 3; ++k) {
            Session::output shown = interrupted(program, 20000);
            EXPECT_NE(shown.out.find("User interrupt"), std::string::npos) << shown.out;
        }
    }
    EXPECT_EQ(liveblocks(), before);
}

// A monadic function over a long value is a safe point for an interrupt every
// stretch of cells, in a new block (the name holds the argument) and in place
// (the sum's result is the stack's alone); wherever the timer comes, the
// cells done and the cells not yet done are all given back.
TEST_F(LeftBehind, AnInterruptInsideALongMonadicWalkLeavesEveryCellWhole) {
    if (liveblocks() < 0) GTEST_SKIP() << "live blocks are counted only in builds with assertions";
    run("(0i0j0k0l1 2.5) 300000 RESHAPE @big SET .");
    dropstack();
    const long before = liveblocks();
    {
        alarminterrupts timer;
        for (const char* program : {"big NOT DISCARD .", "big 0 ADD NOT DISCARD ."})
            for (long microseconds : {1000L, 4000L, 16000L}) interrupted(program, microseconds);
    }
    EXPECT_EQ(liveblocks(), before);
    Session::output shown = run("big NOT DISCARD 7 .");
    EXPECT_EQ(shown.out.find("User interrupt"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find(" 7"), std::string::npos) << shown.out;
    dropstack();
}

// An interrupt still pending when the next program is compiled (it came as
// the last instruction ended) is raised by that program's run, never inside
// the compiler's own reports, where a cell made and not yet placed would be
// lost.
TEST_F(LeftBehind, AnInterruptPendingWhileCompilingWaitsForTheRun) {
    if (liveblocks() < 0) GTEST_SKIP() << "live blocks are counted only in builds with assertions";
    const std::string program = "NILADIC &1 @&1 &2 ; DISCARD 1 2 ADD .";  // each local refused (151) with a dump
    run(program);
    dropstack();
    const long before = liveblocks();
    for (int k = 0; k < 3; ++k) {
        interrupt_pending = SIGINT;
        Session::output shown = run(program);
        EXPECT_NE(shown.out.find("User interrupt"), std::string::npos) << shown.out;
        EXPECT_NE(shown.err.find("151"), std::string::npos) << shown.err;
        dropstack();
    }
    interrupt_pending = 0;
    EXPECT_EQ(liveblocks(), before);
}

// The report of a refusal is a safe point too: an interrupt that comes while
// LOOP drops what a pass left (no safe point) is raised by the report of the
// refusal, and the function the passes ran is given back once, by the
// handler around them (its code stays with the program that holds it).
// What the pass leaves is a value of many nested blocks, so that its drop is
// long and some timer comes inside it.
TEST_F(LeftBehind, AnInterruptBeforeLoopsRefusalGivesBackTheFunctionOnce) {
    if (liveblocks() < 0) GTEST_SKIP() << "live blocks are counted only in builds with assertions";
    run("100000 INTERVAL MONADIC 2 RESHAPE ; EACH @big SET .");
    dropstack();
    const std::string program = "3 NILADIC big ; LOOP .";  // the pass leaves big: refused (980)
    run(program);
    dropstack();
    const long before = liveblocks();
    {
        alarminterrupts timer;
        for (long microseconds = 250; microseconds < 64000; microseconds += microseconds / 4)
            interrupted(program, microseconds);
    }
    EXPECT_EQ(liveblocks(), before);
    Session::output shown = run(program);
    EXPECT_NE(shown.err.find("980"), std::string::npos) << shown.err.substr(0, 200);
    dropstack();
    shown = run("7 .");
    EXPECT_NE(shown.out.find(" 7"), std::string::npos) << shown.out;
    dropstack();
}

// Two copies of one nested value at each of n levels: 2^(n+1) integers
// reachable through n+1 blocks.
std::string sharedateverylevel(int levels) {
    std::string text = "(1 2)";
    for (int k = 0; k < levels; ++k) text += " ENCLOSE 2 RESHAPE";
    return text;
}

// A value that shares its blocks at every level has far more ways down than
// blocks, and ENLIST, MATCH and the handle walk of CLOSE go down every way.
// Each nested value their walks enter is a safe point: the timer stops each
// over 2^32 integers long before its end (the refusal of a walk that ended is
// named with the program); wherever the timer comes in an ENLIST that runs
// to its end (the count, the copy), what it made is given back.
TEST_F(LeftBehind, AnInterruptStopsTheWalksOverAValueSharedAtEveryLevel) {
    if (liveblocks() < 0) GTEST_SKIP() << "live blocks are counted only in builds with assertions";
    run(sharedateverylevel(31) + " @huge SET " + sharedateverylevel(20) + " @big SET .");
    dropstack();
    const long before = liveblocks();
    const struct {
        const char* text;
        const char* refusal;
    } walks[] = {{"huge ENLIST DISCARD .", "146"},
                 {"huge CLOSE DISCARD .", "727"},
                 {"huge huge MATCH DISCARD .", nullptr},
                 {"huge huge EXACTMATCH DISCARD .", nullptr}};
    {
        alarminterrupts timer;
        for (const auto& walk : walks) {
            Session::output shown = interrupted(walk.text, 20000);
            EXPECT_NE(shown.out.find("User interrupt"), std::string::npos) << walk.text << shown.out;
            if (walk.refusal) {
                EXPECT_EQ(shown.err.find(walk.refusal), std::string::npos) << walk.text << shown.err;
            }
        }
        for (long microseconds = 250; microseconds < 64000; microseconds += microseconds / 4)
            interrupted("big ENLIST DISCARD .", microseconds);
    }
    EXPECT_EQ(liveblocks(), before);
    Session::output shown = run("big ENLIST SHAPE .");
    EXPECT_NE(shown.out.find(" 2097152"), std::string::npos) << shown.out;
    dropstack();
}

}  // namespace
