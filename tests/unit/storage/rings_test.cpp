// rings_test.cpp: the ring collector: the cells SET and ASSIGN watch
// (watchring) and the trial between programs over them (collectrings).
//
// The programs run in one session. Where a test must see a ring before its
// trial, its programs end by releaseprogram alone, and the test calls
// collectrings itself; elsewhere they end as the main loop ends them. Debug
// builds count the live blocks, so that a ring given back too early or not at
// all shows; the watched cells are counted in every build.
#include <string>

#include <gtest/gtest.h>

#include "machine/machine.h"
#include "session.h"
#include "storage/references.h"
#include "storage/rings.h"

namespace {

class Rings : public Session {
protected:
    // Runs text, each program released with no trial after it.
    output runwithouttrial(const std::string& text) { return run(text, releaseprogram); }

    // Runs text, which must print `shown` and report nothing, and drops what
    // it leaves on the stack.
    void expectshown(const std::string& text, const std::string& shown, const char* why = "") {
        const output printed = run(text);
        EXPECT_EQ(printed.out, shown) << why;
        EXPECT_EQ(printed.err, "") << text;
        dropstack();
    }

    // Forgets the global name that held a ring, whose program's trial must
    // then leave no cell watched and every block as it was `before`.
    void forgetholder(const std::string& name, long before) {
        EXPECT_EQ(run("@" + name + " FORGET .\n").err, "");
        EXPECT_EQ(watchedcells(), 0u) << name;
        EXPECT_EQ(liveblocks(), before) << name;
    }
};

// A function stored in its own private name, never named and dropped from
// the stack: every count of the ring is held from inside. The trial finds
// it, gives back its blocks and stops watching its cell.
TEST_F(Rings, ARingThatNothingElseHoldsGoesAtTheTrial) {
    const char* program = "MONADIC @$t SET 7 ; DUPLICATE DUPLICATE EXECUTE DISCARD DISCARD .\n";
    EXPECT_EQ(run(program).err, "");  // whatever a first run keeps for good
    const long before = liveblocks();
    EXPECT_EQ(runwithouttrial(program).err, "");
    EXPECT_EQ(watchedcells(), 1u) << "the private cell holding the function";
    if (before >= 0) {
        EXPECT_GT(liveblocks(), before) << "the ring outlives its program until the trial";
    }
    collectrings();
    EXPECT_EQ(watchedcells(), 0u);
    EXPECT_EQ(liveblocks(), before);

    // The end of a program holds the trial.
    EXPECT_EQ(run(program).err, "");
    EXPECT_EQ(watchedcells(), 0u);
    EXPECT_EQ(liveblocks(), before);
}

// A global name holds the ring from outside: trial after trial keeps it whole
// and watched, and the function works on. Once the name is forgotten, the
// end of that program gives the ring back.
TEST_F(Rings, ARingStillHeldFromOutsideStays) {
    const long before = liveblocks();
    EXPECT_EQ(run("MONADIC @$t SET 7 ; @ringkept SET ringkept ringkept EXECUTE DISCARD .\n").err, "");
    EXPECT_EQ(watchedcells(), 1u);
    const long held = liveblocks();
    collectrings();
    collectrings();
    EXPECT_EQ(watchedcells(), 1u);
    EXPECT_EQ(liveblocks(), held);
    expectshown("2 ringkept EXECUTE .\n", "\n\n 7");
    forgetholder("ringkept", before);
}

// The private cell that held the function is given a number: its value can
// close no ring any more, so the trial stops watching it and gives back the
// watch's count, while the function, still named, keeps the number there.
TEST_F(Rings, ACellWhoseValueCanCloseNoRingIsWatchedNoMore) {
    const long before = liveblocks();
    EXPECT_EQ(run("MONADIC @$t SET $t ; @ringless SET ringless ringless EXECUTE DISCARD .\n").err, "");
    EXPECT_EQ(watchedcells(), 1u);
    EXPECT_EQ(runwithouttrial("5 ringless EXECUTE DISCARD .\n").err, "");
    EXPECT_EQ(watchedcells(), 1u) << "a cell leaves the watch at a trial";
    collectrings();
    EXPECT_EQ(watchedcells(), 0u);
    expectshown("6 ringless EXECUTE .\n", "\n\n 6", "the function still runs, and kept 6 in its cell");
    forgetholder("ringless", before);
}

// A ring held from outside is tried once, and then not again while the
// programs leave it alone; it still goes at the end of the program that
// cuts it off, by whatever route: its name forgotten, its name given another
// value, the one value that held it deep inside changed, or its outside hold
// traded for one more inside it, which leaves every count as it was.
TEST_F(Rings, ARingLeftAloneIsNotTriedAgainAndGoesOnceCutOff) {
    const char* ring = "DYADIC @$a SET @$b SET 0 ; @ringskip SET (1 2) ringskip ringskip EXECUTE DISCARD .\n";
    struct route {
        const char* why;
        const char* held;   // after the ring: what holds it from outside now
        const char* cut;    // the program that cuts it off
        const char* after;  // what gives back the rest
    } routes[] = {
        {"forgotten", "", "@ringskip FORGET .\n", ""},
        {"reassigned", "", "0 @ringskip SET .\n", "@ringskip FORGET .\n"},
        {"deep inside",
         "2 ringskip ENCLOSE CATENATE ENCLOSE 1 SWAP CATENATE @ringdeep SET @ringskip FORGET .\n",
         "ringdeep MONADIC DEPTH ; EACH @ringdeep SET .\n", "@ringdeep FORGET .\n"},
        {"traded for a hold inside", "", "ringskip ringskip ringskip EXECUTE DISCARD @ringskip FORGET .\n", ""},
    };
    for (const route& r : routes) {
        dropstack();
        const long before = liveblocks();
        EXPECT_EQ(run(ring).err, "") << r.why;
        if (*r.held) {
            EXPECT_EQ(run(r.held).err, "") << r.why;
        }
        EXPECT_EQ(watchedcells(), 1u) << r.why << ": the private cell that holds the function";
        const size_t tried = trialsmade();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(run("1 DISCARD .\n").err, "");
        expectshown("3 4 ADD .\n", "\n\n 7");
        EXPECT_EQ(trialsmade(), tried) << r.why << ": programs that leave the ring alone make no trial";
        EXPECT_EQ(run(r.cut).err, "") << r.why;
        EXPECT_GT(trialsmade(), tried) << r.why;
        EXPECT_EQ(watchedcells(), 0u) << r.why;
        if (*r.after) {
            EXPECT_EQ(run(r.after).err, "") << r.why;
        }
        EXPECT_EQ(liveblocks(), before) << r.why;
    }
}

// Stores that can close no ring are never watched: into a global name's cell
// (its table holds it as long as the name is known), or of a value that holds
// no function, address or nested value.
TEST_F(Rings, StoresThatCanCloseNoRingAreNotWatched) {
    const char* programs[] = {
        "MONADIC 1 ; @ringglobal SET @ringglobal FORGET .\n",
        "(1 (2 3)) @ringnested ASSIGN DISCARD @ringnested FORGET .\n",
        "NILADIC 5 @$n SET 'ab' @$c SET (1 2) @$v SET ; YIELDTO .\n",
    };
    for (const char* program : programs) {
        EXPECT_EQ(runwithouttrial(program).err, "") << program;
        EXPECT_EQ(watchedcells(), 0u) << program;
        dropstack();
    }
}

}  // namespace
