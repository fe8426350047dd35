// session_test.cpp: what a long session keeps. A program run again and again
// must not leave more live blocks behind with every run: whatever it keeps
// for good (a name it enters, a remembered result) it keeps once. A program
// run a hundred thousand times in one interpreter must leave the count of
// live blocks and the peak resident size where they were after the first ten
// thousand runs.
#include <sys/resource.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "session.h"
#include "storage/references.h"
#include "storage/rings.h"

namespace {

class LongSession : public Session {
protected:
    // The blocks that `runs` more runs of programs (each program in turn, its
    // stack dropped) leave alive, after a first run that may enter names for
    // good; always 0 where blocks are not counted. What the programs print on
    // standard error is added to errors.
    long growth(const std::vector<std::string>& programs, int runs, std::string& errors) {
        std::string text;
        for (const std::string& program : programs) text += program;
        errors += run(text).err;
        dropstack();
        std::string again;
        for (int k = 0; k < runs; ++k) again += text;
        long before = liveblocks();
        errors += run(again).err;
        dropstack();
        return liveblocks() - before;
    }
};

long peakresident() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // KiB
}

// A top-level program's private table is popped once the program is compiled,
// and it goes with the last cell that holds it. An address of one of its names
// is bound again when it runs, under the global table, and enters the name
// there (once, like any global name); so does a function run by DIP, whose
// private table is not pushed: its @.a SET sets the global a.
TEST_F(LongSession, PrivateTablesGoWithTheirLastHolder) {
    const std::vector<std::vector<std::string>> cases = {
        {"%here 1 .\n"},                                        // a label: the program's own table
        {"$nothing DISCARD .\n"},                               // error 23, the table given back all the same
        {"@.only DISCARD @$too DISCARD .\n"},                   // addresses pushed and dropped
        {"VARS 0 NILADIC 7 @.a SET .a ; YIELDTO .\n"},          // a function's table, called once
        {"VARS 0 NILADIC 7 @.a SET .a ; DUPLICATE DIP YIELDTO .\n"},
        {"NILADIC 3 @.y SET .y ; YIELD .\n", "YIELDTO .\n"},    // a yielded copy and its continuation
        {"NILADIC 3 @.y SET NILADIC .y ; ; YIELDTO .\n", "YIELDTO .\n"},  // a body bound into its enclosing table
        {"(1 2) MONADIC @.e SET .e 1 ADD ; EACH .\n"},
        {"1 3 MONADIC @.l SET ; LOOP .\n"},
    };
    std::string errors;
    for (const std::vector<std::string>& programs : cases)
        EXPECT_EQ(growth(programs, 50, errors), 0) << programs[0] << errors;
    EXPECT_NE(errors.find("\n23 - "), std::string::npos) << errors;
}

// Each row runs many times over; none may leave more behind than its first
// run, whose new global names (f, sq, op ...) and remembered results stay.
// Redefining a function forgets the results remembered through its old code,
// FORGET gives back the symbol it takes out of its bucket, and a table made by
// CONTEXT goes with the last scope or code cell that holds it.
TEST_F(LongSession, RepeatedRunsKeepNothingMore) {
    const std::vector<std::vector<std::string>> cases = {
        // private names of functions, called by name, by YIELDTO and EXECUTE
        {"MONADIC @$v SET $v $v ADD ; @f SET 3 f YIELDTO .\n"},
        {"MONADIC @.v SET .v .v ADD %l ; @g SET 3 g YIELDTO 4 g EXECUTE ADD .\n"},
        {"MONADIC @.v SET .v ; DUPLICATE 3 SWAP YIELDTO DISCARD 4 SWAP YIELDTO .\n"},
        // a yielded copy with its continuation, holding nested values and a local
        {"VARS 1 NILADIC 5 @&1 SET &1 ((1 2) 3) NILADIC ((4 5) 6) @.n SET .n ; YIELD ; YIELDTO .\n",
         "YIELDTO .\n"},
        // remembered results of a function made anew by every run, and forgotten
        {"MONADIC @.u SET .u .u MULTIPLY ; @sq SET 3 sq RESULT 3 sq RESULT 4 sq REEVALUATE ADD ADD .\n"},
        {"MONADIC ((1 2) 3) CATENATE ; @nc SET (1 (2 3)) nc RESULT (1 (2 3)) nc REEVALUATE CATENATE .\n"},
        {"MONADIC 2 MULTIPLY ; @db SET 3 db RESULT @db FORGET .\n"},
        {"(1 (2 3)) @x SET x @x FORGET .\n"},
        // code and names made at run time
        {"MONADIC @.w SET .w 1 ADD ; OPERATOR @op SET 41 op .\n"},
        {"MONADIC ((1 2) 3) CATENATE ; OPERATOR (4 5) SWAP YIELDTO .\n"},
        {"'NILADIC (1 (2 3)) @.q SET .q ;' @text SET 'text' DO YIELDTO @text DO YIELDTO CATENATE .\n"},
        {"'x7' AT DISCARD (7 (8)) 'x7' AT SET 'x7' GET @x7 GET CATENATE .\n"},
        {"'(1 (2 3)) 4' EXECUTE CATENATE .\n"},
        // the tables of CONTEXT, also when code compiled under one outlives its scope
        {"NEW CONTEXT 5 @$q SET $q .\n"},
        {"NEW LARGE CONTEXT 4 @$u SET $u $u ADD .\n"},
        {"NILADIC NEW CONTEXT 7 @$r SET 'MONADIC $r ADD ;' EXECUTE NEW CONTEXT 3 SWAP YIELDTO ; YIELDTO .\n"},
        // MASK, EACH and LOOP over bodies with private names and nested constants
        {"(1 2 3 4 5) (1 1 1) MONADIC @.m SET .m SUM ; MASK .\n"},
        {"(1 2 3 4 5) (1 1 1) MONADIC ((1 2) 3) DISCARD SUM ; WRAP MASK .\n"},
        {"(1 2 3 4 5) (1 1 1) MONADIC DISCARD ((1 2) (3 4)) ; REFLECT MASK .\n"},
        {"((1 2) (3 4)) MONADIC @.e SET .e (5 (6 7)) CATENATE ; EACH .\n"},
        {"(1 2) MONADIC (1 2) MONADIC ((1 2) 3) ; EACH ; EACH .\n"},
        {"1 3 MONADIC @.l SET ((1 2) 3) .l CATENATE DISCARD ; LOOP .\n"},
        {"0 10 DYADIC ((1) (2 3)) DISCARD ADD ; LOOP .\n"},
    };
    for (const std::vector<std::string>& programs : cases) {
        std::string errors;
        EXPECT_EQ(growth(programs, 200, errors), 0) << programs[0];
        EXPECT_EQ(errors, "") << programs[0];
    }
}

// A function that holds itself through its own private table, alone or with
// others, keeps every count of the ring up once its last holder outside has
// gone; the end of the program gives the ring back, and stops watching its
// cells.
TEST_F(LongSession, RingsThatNothingHoldsGoAtTheEndOfTheirProgram) {
    const std::vector<std::vector<std::string>> cases = {
        // stored in its own private name, by name and then forgotten
        {"MONADIC @$t SET 10 ; @ls SET .\n", "ls ls EXECUTE DISCARD @ls FORGET .\n"},
        // never named: two copies on the stack, one stored in the other's table
        {"MONADIC @$t SET 7 ; DUPLICATE DUPLICATE EXECUTE DISCARD DISCARD .\n"},
        // enclosed, and twice enclosed in a nested value
        {"MONADIC ENCLOSE @$t SET ; DUPLICATE EXECUTE .\n"},
        {"MONADIC ENCLOSE (1 2) SWAP ENCLOSE CATENATE @$t SET ; DUPLICATE EXECUTE .\n"},
        // two functions, each in the other's table
        {"MONADIC @$u SET ; @g SET MONADIC @$v SET ; @h SET h g EXECUTE g h EXECUTE @g FORGET @h FORGET .\n"},
        // a private cell that outlives its table, given its own address
        {"NILADIC @$a ; YIELDTO .\n", "DUPLICATE DUPLICATE SET DISCARD .\n"},
        // the function held by its table and by a global name's cell that is forgotten
        {"MONADIC @$t SET ; @k SET @k k EXECUTE @k FORGET .\n"},
    };
    for (const std::vector<std::string>& programs : cases) {
        std::string errors;
        EXPECT_EQ(growth(programs, 20, errors), 0) << programs[0];
        EXPECT_EQ(errors, "") << programs[0];
        EXPECT_EQ(watchedcells(), 0u) << programs[0];
    }
}

// A remembered result that holds the function it was remembered through,
// itself or enclosed: the entry goes with the function's code, and the code
// is held only by the entry once the function's name is forgotten. Each run
// remembers under a key of its own (the counter is an argument).
TEST_F(LongSession, ARememberedResultHoldingItsFunctionGoesWithIt) {
    run("0 @memon SET .\n");
    dropstack();
    for (const char* body : {"SWAP DISCARD", "SWAP DISCARD ENCLOSE", "SWAP DISCARD (1 2) SWAP ENCLOSE CATENATE"}) {
        const std::string program = std::string("DYADIC ") + body +
                                    " ; @mf SET memon mf mf RESULT DISCARD @mf FORGET memon 1 ADD @memon SET .\n";
        std::string errors;
        EXPECT_EQ(growth({program}, 20, errors), 0) << program;
        EXPECT_EQ(errors, "") << program;
        EXPECT_EQ(watchedcells(), 0u) << program;
    }
}

// A ring that something outside still holds stays whole, whether the holder
// is a global name, the stack or a nested value on the stack, and works on
// when it is used again.
TEST_F(LongSession, RingsStillHeldFromOutsideStay) {
    const struct {
        const char* programs;
        const char* shown;
    } cases[] = {
        {"MONADIC @$t SET 7 ; @ringf SET ringf ringf EXECUTE .\n2 ringf EXECUTE .\n", "\n\n 7\n\n 7"},
        {"MONADIC @$t SET 7 ; DUPLICATE DUPLICATE EXECUTE DISCARD .\n10 SWAP EXECUTE .\n", ""},
        {"MONADIC @$t SET 7 ; DUPLICATE DUPLICATE EXECUTE DISCARD ENCLOSE .\nDISCLOSE 10 SWAP EXECUTE .\n", ""},
        {"MONADIC ENCLOSE @$t SET $t ; @ringe SET ringe ringe EXECUTE DISCARD .\n1 ringe EXECUTE DISCLOSE DISCLOSE 3 MULTIPLY .\n",
         ""},
        // remembered as its own result, which RESULT then gives without a run
        {"DYADIC SWAP DISCARD ; @ringf SET 1 ringf ringf RESULT DISCARD .\n5 6 1 ringf ringf RESULT EXECUTE .\n",
         "\n-\n\n\n 6"},
    };
    for (const auto& c : cases) {
        const long before = liveblocks();
        Session::output shown = run(c.programs);
        EXPECT_EQ(shown.err, "") << c.programs;
        if (*c.shown) {
            EXPECT_EQ(shown.out, c.shown) << c.programs;
        }
        dropstack();
        run("@ringf FORGET @ringe FORGET .\n");
        dropstack();
        EXPECT_EQ(liveblocks(), before) << c.programs;
        EXPECT_EQ(watchedcells(), 0u) << c.programs;
    }
}

// A session as a user leaves it open: nested constants, global and private
// names, a function called by name, EACH, LOOP, CATENATE and a reduction.
TEST_F(LongSession, LiveBlocksAndPeakResidentSizeStayFlat) {
    const std::string program =
        "CLEAR ((1 2) (3 (4 5)) 'ab') @nest SET VARS 1 MONADIC @&1 SET &1 &1 ADD ; @twice SET "
        "nest MONADIC SHAPE ; EACH DISCARD (1.5 (2 3i4)) MONADIC 10 MULTIPLY ; EACH DISCARD "
        "1 3 MONADIC DISCARD ; LOOP DISCARD NILADIC 2 @.p SET .p $q ; DISCARD "
        "(1 (2 3)) (4) CATENATE DISCARD 3 @.r SET (1 2 3) ADD REDUCE .r ADD %mark twice YIELDTO .\n";
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers keep freed storage in quarantine, so that only the
    // count of live blocks is measured here, and over fewer runs.
    constexpr int first = 1000, runs = 5000;
    constexpr bool measuresresident = false;
#else
    constexpr int first = 10000, runs = 100000;
    constexpr bool measuresresident = true;
#endif
    // The program is run in batches of a thousand, each one text, so that
    // capturing what it prints costs little beside the runs themselves.
    constexpr int batch = 1000;
    std::string batchtext, batchanswer;
    for (int k = 0; k < batch; ++k) {
        batchtext += program;
        batchanswer += "\n\n 18";
    }
    Session::output shown = run(program);
    ASSERT_EQ(shown.out, "\n\n 18") << shown.err;
    ASSERT_EQ(shown.err, "");
    dropstack();
    long blocks = 0, resident = 0;
    for (int k = batch; k <= runs; k += batch) {
        shown = run(batchtext);
        dropstack();
        if (shown.out != batchanswer || !shown.err.empty()) FAIL() << "runs up to " << k << ": " << shown.err;
        if (k == first) {
            blocks = liveblocks();
            resident = peakresident();
        }
    }
    EXPECT_EQ(liveblocks(), blocks);
    // A program that keeps nothing may still let the allocator's lists of
    // free blocks settle; a leak of one small block a run would be 5 MB.
    if (measuresresident) {
        EXPECT_LT(peakresident() - resident, 1024) << "KiB";
    }
}

}  // namespace
