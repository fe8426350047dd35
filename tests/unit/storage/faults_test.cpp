// faults_test.cpp: exhausted storage at every allocation of a program.
//
// Built only with the fault injection (QUENTH_FAULTS, the sanitizer build).
// Each program runs once to make the global names it uses and once more to
// count its requests for counted storage; then, for every n up to that
// count, it runs again with its n-th request refused. Each refusal must be
// reported as error 27 (or, where the program recovers from it, give the
// program's right answer) and leave the session able to run the next
// program, and then the program itself, to their right answers; the
// program's own run then sets its names again, and every block is back to
// its count: the refused run left nothing behind.
#ifdef QUENTH_FAULT_INJECTION

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "session.h"
#include "storage/references.h"

namespace {

struct faultcase {
    std::string program;
    std::string answer;  // what it prints when storage suffices
};

class StorageFaults : public ScratchSession {
protected:
    void TearDown() override {
        failallocation(0);
        refusecompilation(false);
        ScratchSession::TearDown();
    }

    // Which half of a program has an allocation refused.
    enum class phase { none, compiling, running };

    struct attempt {
        output shown;
        long compiled = 0;  // requests for counted storage while compiling
        long ran = 0;       // and while running
    };

    // Compiles and runs the one program of text as the main loop does, with
    // the n-th request of the phase refused, and drops the stack afterwards.
    // A program whose compilation fails ends here: what follows it in the
    // text is not read.
    attempt once(const std::string& text, phase failing, long n) {
        attempt made;
        FILE* input = opencaptured(text);
        if (!input) return made;
        stacktop = stacktops[0];
        operators = 0;
        operations = 0;
        long start = allocationsmade();
        if (failing == phase::compiling) failallocation(n);
        int32_t cells = fill(area, variables[0], quads[0], input, nullptr, NORMAL);
        failallocation(0);
        made.compiled = allocationsmade() - start;
        if (cells > 0) {
            start = allocationsmade();
            if (failing == phase::running) failallocation(n);
            sp = machine(area, variables[0], bottom, bottom, sp, quads[0], 0);
            failallocation(0);
            made.ran = allocationsmade() - start;
        }
        releaseprogram(area);
        made.shown = closecaptured(input);
        dropstack();
        return made;
    }

    // Refuses each allocation of the case's program in turn, in its
    // compilation and in its run; returns how many requests it makes.
    long everyallocation(const faultcase& test) {
        const std::string next = "(1 2 3) 2 MULTIPLY .\n";
        const std::string nextanswer = "\n\n 2 4 6";
        const std::string refused = "27 - out of main storage.";
        attempt first = once(test.program, phase::none, 0);
        EXPECT_EQ(first.shown.out, test.answer) << test.program << first.shown.err;
        EXPECT_EQ(first.shown.err, "") << test.program;
        const long settled = liveblocks();
        const attempt counted = once(test.program, phase::none, 0);
        EXPECT_EQ(liveblocks(), settled) << test.program << "leaks when storage suffices";
        for (phase failing : {phase::compiling, phase::running}) {
            const long requests = failing == phase::compiling ? counted.compiled : counted.ran;
            const char* where = failing == phase::compiling ? " compiling" : " running";
            for (long n = 1; n <= requests && !HasFailure(); ++n) {
                const long live = liveblocks();
                output failed = once(test.program, failing, n).shown;
                const bool recovered = failed.out == test.answer && failed.err.empty();
                EXPECT_TRUE(recovered || failed.err.find(refused) != std::string::npos)
                    << test.program << "allocation " << n << " of " << requests << where << ":\n"
                    << failed.out << failed.err;
                output after = run(next);
                dropstack();
                EXPECT_EQ(after.out, nextanswer) << test.program << "after allocation " << n << where << ":\n"
                                                 << after.err;
                EXPECT_EQ(after.err, "") << test.program << "after allocation " << n << where;
                // The program once more: it still works, and it sets its names
                // as before, so that every block is back to its count.
                output again = once(test.program, phase::none, 0).shown;
                EXPECT_EQ(again.out, test.answer) << test.program << "again after allocation " << n << where;
                EXPECT_EQ(again.err, "") << test.program << "again after allocation " << n << where;
                EXPECT_EQ(liveblocks(), live) << test.program << "allocation " << n << " of " << requests << where
                                              << ": blocks left\n" << failed.out << failed.err;
            }
        }
        return counted.compiled + counted.ran;
    }
};

TEST_F(StorageFaults, EveryAllocationOfARepresentativeProgramMayFail) {
    const std::vector<faultcase> cases = {
        {"1 2 ADD 3.5 MULTIPLY 2i3 ADD .\n", "\n\n 12.5i3"},                       // numbers
        {"(1 2 3) (4 5 6) ADD 'text' DISCARD .\n", "\n\n 5 7 9"},                   // vectors
        {"(1 2 3 4 5 6)[2 3] T ADD (F T) DISCARD .\n", "\n\n 2 3\n 4 5\n 6 7"},      // a shaped constant, named constants
        {"((1 2) (3 (4 5)) 6) DUPLICATE DISCARD 1 ADD .\n", "\n\n  ( 2 3 )   ( 4  ( 5 6 )  )  7"},  // nested constants
        {"(1 2 3) @faultv SET faultv faultv ADD .\n", "\n\n 2 4 6"},                 // names
        {"(1 2 3) @faultv SET faultv faultv ADD @.faultw SET .faultw %mark .\n", "\n\n 2 4 6"},  // private names
        {"4 VARS 1 MONADIC @&1 SET &1 &1 MULTIPLY ; YIELDTO .\n", "\n\n 16"},        // a function call
        {"NILADIC 7 @.a SET .a ; YIELDTO .\n", "\n\n 7"},                            // a function's private table
        {"8 @$faulta SET NILADIC $faulta 1 ADD ; YIELDTO .\n", "\n\n 9"},         // a $ name seen from a call
        {"'(1 2) 3 CATENATE' EXECUTE .\n", "\n\n 1 2 3"},                          // program text run by EXECUTE
        {"NILADIC 3 @.y SET .y ; YIELD .\n", "\n\n\n NILADIC\n    3 @.y SET\n    .y ;\n"},  // a yielded body
        {"(1 (2 3) 4) MONADIC 10 MULTIPLY ; EACH .\n", "\n\n 10  ( 20 30 )  40"},    // EACH
        {"1 3 MONADIC DISCARD ; LOOP .\n", "\n\n 1"},                                // LOOP
        {"(1 2 3 4 5) (1 1 1) MONADIC ADD REDUCE ; WRAP MASK .\n", "\n\n 8 6 9 12 10"},  // MASK
        {"1 2 3 MONADIC 10 ADD ; DIP .\n", "\n\n 3"},                              // DIP
        {"(1 2) (3 (4 5)) CATENATE (6) CATENATE .\n", "\n\n 1 2 3  ( 4 5 )  6"},     // CATENATE
        {"(1 2 3 4) ADD REDUCE (2 3) RESHAPE .\n", "\n\n 10 10\n 10 10\n 10 10"},   // a reduction and RESHAPE
        {"(0l1 (1 2) 3) 5 RESHAPE (0l2 4)[3] DISCARD .\n", "\n\n 0i0j0k0l1  ( 1 2 )  3 0i0j0k0l1  ( 1 2 ) "},  // octonions lengthened
        {"10 10 DEAL SUM 1000000000 3 DEAL 0 MULTIPLY ADD .\n", "\n\n 55 55 55"},  // DEAL from a small and a large range
        {"(1 (2 3) 'ab') 'faultfile' WRITE 'faultfile' TEXTREAD .\n", "\n\n ( 1 ( 2 3 )  'ab' )\n"},  // a file written
        {"1 'faultappend' WRITE 2 'faultappend' APPEND 'faultappend' TEXTREAD .\n", "\n\n 1\n 2"},  // and appended to
        {"'1 2 ADD .' 'faultprogram' TEXTWRITE 'faultprogram' READ .\n", "\n\n 3"},  // and a program read from one
        // the structural instructions, the converters and the walks over nested values
        {"(1 2 3) RAVEL (1 2 3 4)[2 2] RAVEL CATENATE .\n", "\n\n 1 2 3 1 2 3 4"},
        {"(1 (2 3) 'ab') REVERSE .\n", "\n\n  ab   ( 2 3 )  1"},
        {"((1 2) 3) ENCLOSE DISCLOSE .\n", "\n\n  ( 1 2 )  3"},
        {"((1 2) (3 (4 5)) 6) ENLIST .\n", "\n\n 1 2 3 4 5 6"},
        {"((1 2) 3) FIRST (4 (5 6) 7) REST CATENATE .\n", "\n\n  ( 1 2 )   ( 5 6 )  7"},
        {"((1 2) 3) ((1 2) 3) MATCH .\n", "\n\n 1"},
        {"@fabc SHAPE 5 SHAPE SHAPE CATENATE .\n", "\n\n fabc 0"},
        {"(1 2 (3 4)) 2 RESHAPE .\n", "\n\n 1 2"},                                   // nested cells dropped
        {"((1 2) 3 (4 5) 6) (2 2) RESHAPE 3 RESHAPE .\n", "\n\n  ( 1 2 )  3  ( 4 5 ) "},
        {"(1 2 3) (2 3) CATENATE (4 5 6)[1 3] CATENATELASTAXIS .\n", "\n\n 4\n 5\n 6"},
        {"(1 2 3 4)[2 2] TRANSPOSE .\n", "\n\n 1 2\n 3 4"},
        {"'abc' 2 RESHAPE 'abc' CATENATE .\n", "\n\nababc"},
        {"(1 'a' 2.5 (3i4)) ENCLOSE FIRST .\n", "\n\n  ( 1 a 2.5  ( 3i4 )  ) "},
        {"'abc' ENASCII DEASCII .\n", "\n\n 97 98 99"},
        {"(1 2 3 4) ENCAPSULATE DECAPSULATE .\n", "\n\n 1 2 3 4"},
        {"(1 (2 3i4) 0l2) NEGATIVE .\n", "\n\n -1  ( -2 -3i-4 )  -0i-0j-0k-0l-2"},   // monadic through nesting
        {"(1 (2 3) 4) (10 (20 30) 40) ADD .\n", "\n\n 11  ( 22 33 )  44"},          // dyadic through nesting
        {"((1 2) (3 4)) SUM .\n", "\n\n  ( 4 6 ) "},
        {"(1 2 3 4 5 6)[2 3] SUMROWS .\n", "\n\n 9 12"},
        {"1.5 FLOOR (2 2.5) CEILING CATENATE .\n", "\n\n 1 2 3"},
        // code and names made at run time, ASSEMBLE and DISASSEMBLE, contexts, remembered results
        {"'x' @fx SET @fx GET .\n", "\n\nx"},
        {"@fy 'fz' AT .\n", "\n\n . ADDRESS:\tfz"},
        {"'1 2 ADD . NILADIC 4 ; ' ASSEMBLE DISCARD EXECUTE .\n", "\n\n 3"},
        {"NILADIC 1 2 ADD ; DISASSEMBLE .\n", "\n\n\n NILADIC\n    1 2 ADD ;\n"},
        {"3 MONADIC @.c SET .c .c MULTIPLY ; CONTEXT DISCARD .\n", "\n\n 3"},
        {"MONADIC DUPLICATE MULTIPLY ; @fsq SET 3 fsq RESULT 3 fsq RESULT ADD .\n", "\n\n 18"},
        {"(1 2 3) MONADIC 2 MULTIPLY ; EACH MONADIC ENCLOSE ; EACH .\n", "\n\n 2 4 6"},
        {"(1 2 3 4) (1 1 1) MONADIC SUM ; WRAP MASK .\n", "\n\n 7 6 9 8"},
        // compressions, reductions, catenations, a file handle
        {"(1 (2 3) 4) (0 1 1) COMPRESS .\n", "\n\n  ( 2 3 )  4"},
        {"(1 2.5 'a' 1i2) (0 1 1 1) COMPRESS .\n", "\n\n 2.5 a 1i2"},
        {"(1 2 3 4 5 6)[3 2] (1 0 1) COMPRESS .\n", "\n\n 1 3\n 4 6"},
        {"'fs' DUMPSTACK 'fs' TEXTREAD .\n", "\n\n.\n"},
        {"(1 (2 3)) (4 5) 2 RESHAPE CATENATE .\n", "\n\n 1  ( 2 3 )  4 5"},
        {"((1 2) (3 4)) ((1 2) (3 5)) MATCH .\n", "\n\n 0.9090909091"},
        {"(1 2 3) (1 2 3) IDENTICAL .\n", "\n\n T T T"},
        {"(1 2 3 4)[2 2] 5 ADD .\n", "\n\n 6 7\n 8 9"},  // a shaped constant closing the program's last ')'
        {"(1p2 d2p90q45 1p1s2 `0#01100001`) DUPLICATE DISCARD .\n", "\n\n 1p2 d2p90q45 1p1q0r0s2 a"},
        {"(#PI 4)[1 2] LARGEST (#PI) MIN // CATENATE .\n", "\n\n #PI 4 #PI"},  // runs of one cell
        {"(1 (2 3)) ENCLOSE ENCLOSE DISCLOSE DISCLOSE .\n", "\n\n 1  ( 2 3 ) "},
        {"(1 2 3 4)[2 2] REVERSE RAVEL .\n", "\n\n 4 3 2 1"},
        {"((1 2) 3) 4 RESHAPE RAVEL .\n", "\n\n  ( 1 2 )  3  ( 1 2 )  3"},
        {"(1 2 3) 2 POWER .\n", "\n\n 1 4 9"},
        {"(1 2 3) (4 5 6) CIRCULAR .\n", "\n\n 1.414213562 3.626860408 10.067662"},
        {"(1 (2 3)) (1 (2 3)) EQUIVALENT .\n", "\n\n T  ( T T ) "},
        {"(1 2 3)[3 1] TRANSPOSE .\n", "\n\n 1 2 3"},
        {"'abc' 'fo' TEXTWRITE 'fo' 0 OPEN DUPLICATE REWIND CLOSE .\n", "\n\nabc"},
        {"(10 (20 30) 40) (1 2 0) REPLICATE .\n", "\n\n.\n"},
        {"(1 2 3 4 5 6)[2 3] REDUCINGREST .\n", "\n\n 3 4\n 5 6"},
        {"(1 2 3 4 5 6)[2 3] ADD REDUCE .\n", "\n\n 3 7 11"},
        {"(1 2 3 4 5 6)[2 3] ADD REDUCELASTAXIS .\n", "\n\n 9 12"},
        {"((1 2) (3 4)) ADD REDUCE .\n", "\n\n  ( 4 6 ) "},
        {"(1 (2 3)) FIRSTONE .\n", "\n\n 1"},
        {"'a' 'b' CATENATE 'c' CATENATE .\n", "\n\nabc"},
        {"(1 2) (3 4) ENCLOSE CATENATE .\n", "\n\n 1 2  ( 3 4 ) "},
        {"(1 2 3 4 5 6)[2 3] FIRST .\n", "\n\n 1 2"},                              // a shared matrix's row
        {"(0l1 2 3) FIRST (1 2 3 4 5 6)[2 3] 0 ADD FIRST CATENATE .\n", "\n\n 0i0j0k0l1 1 2"},  // and its own
        {"(1 2 3 4 5) ENCAPSULATE (1 2 3 4 5 6 7 8) ENCAPSULATE CATENATE .\n",
         "\n\n 1i2j3k4l5 1i2j3k4l5m6n7o8"},                                        // octonions packed
        {"((1 2) (3 4 5 6 7)) ENCAPSULATE DECAPSULATE .\n", "\n\n  ( 1 2 )   ( 3 4 5 6 7 ) "},
        {"(1 2 3) (2.0 3.0) RESHAPE RAVEL (4 5) (T 3.0) RESHAPE RAVEL CATENATE .\n",
         "\n\n 1 2 3 1 2 3 4 5 4"},                                                 // shapes converted
    };
    for (const faultcase& test : cases) {
        EXPECT_GT(everyallocation(test), 0) << test.program;
        if (HasFailure()) break;  // one finding at a time is enough to read
    }
}

// The reductions that fold octonions through a function push each cell with
// a block of its own for its components: a refusal of any request of the run
// leaves nothing behind, also where the function then refuses the octonion
// (MAXIMUM, with 994) when storage suffices.
TEST_F(StorageFaults, EveryAllocationOfAReductionOverOctonionsMayFail) {
    struct reductioncase {
        std::string program, answer, error;  // the error reported when storage suffices
    };
    const std::vector<reductioncase> cases = {
        {"(1l2 3l1 2l2) LARGEST .\n", "\n", "994 - implementation restriction."},
        {"(2.5 1l2 3) SMALLEST .\n", "\n", "994 - implementation restriction."},
        {"(1l2 3 2i1 1l1) MAXIMUM REDUCE .\n", "\n", "994 - implementation restriction."},
        {"(1l2 3 2i1 1l1) PRODUCT .\n", "\n\n -6i9j0k0l18m-3", ""},
        {"(1l2 3 2i1 1l1) MULTIPLY REDUCE .\n", "\n\n -6i9j0k0l18m-3", ""},
        {"(1l2 3l1 2i1 1l1)[2 2] PRODUCTROWS .\n", "\n\n 2i1j0k0l4m-2 2i0j0k0l4", ""},
    };
    const std::string refused = "27 - out of main storage.";
    for (const reductioncase& test : cases) {
        const attempt first = once(test.program, phase::none, 0);
        EXPECT_EQ(first.shown.out.substr(0, test.answer.size()), test.answer) << test.program << first.shown.err;
        EXPECT_NE(first.shown.err.find(test.error), std::string::npos) << test.program << first.shown.err;
        ASSERT_GT(first.ran, 0) << test.program;
        for (long n = 1; n <= first.ran && !HasFailure(); ++n) {
            const long live = liveblocks();
            const output failed = once(test.program, phase::running, n).shown;
            const bool asbefore = failed.out == first.shown.out && failed.err == first.shown.err;
            EXPECT_TRUE(asbefore || failed.err.find(refused) != std::string::npos)
                << test.program << "request " << n << ":\n" << failed.out << failed.err;
            EXPECT_EQ(liveblocks(), live) << test.program << "request " << n << " of " << first.ran << " leaks";
            const output after = run("(1 2 3) 2 MULTIPLY .\n");
            dropstack();
            EXPECT_EQ(after.out, "\n\n 2 4 6") << test.program << "after request " << n << after.err;
        }
        if (HasFailure()) break;
    }
}

// A compilation refused at any of its requests abandons its own program and
// nothing more: the program after it in the same stream is compiled and
// runs. A constant refused as it closes (its block cut to size, its shape)
// is passed over as closed, not searched on for a closing byte.
TEST_F(StorageFaults, ARefusedCompilationLeavesTheNextProgramOfItsStream) {
    const std::string next = "'next' .\n";
    const std::vector<faultcase> cases = {
        {"'abc' 5 .\n", "\n\n 5"},
        {"(1 2 3) 5 .\n", "\n\n 5"},
        {"(1 (2 'ab') 3) 5 .\n", "\n\n 5"},
        {"('ab' ('c' 'de')) 5 .\n", "\n\n 5"},
        {"(1 2 3 4)[2 2] 5 .\n", "\n\n 5"},
        {"((1 2)[2] 'ab'[1 2]) 5 .\n", "\n\n 5"},
        {"'abc'[3 1] ( 7 ) 5 .\n", "\n\n 5"},
    };
    for (const faultcase& test : cases) {
        const attempt counted = once(test.program, phase::none, 0);
        ASSERT_EQ(counted.shown.out, test.answer) << test.program << counted.shown.err;
        ASSERT_GT(counted.compiled, 0) << test.program;
        for (long n = 1; n <= counted.compiled; ++n) {
            const long live = liveblocks();
            const std::string text = test.program + next;  // the stream reads it in place
            FILE* input = opencaptured(text);
            ASSERT_NE(input, nullptr);
            for (int program = 0; program < 2; ++program) {
                stacktop = stacktops[0];
                if (program == 0) failallocation(n);
                int32_t cells = fill(area, variables[0], quads[0], input, nullptr, NORMAL);
                failallocation(0);
                if (cells > 0) sp = machine(area, variables[0], bottom, bottom, sp, quads[0], 0);
                releaseprogram(area);
            }
            const output shown = closecaptured(input);
            dropstack();
            const std::string where = test.program + " with request " + std::to_string(n) + " refused:\n" +
                                      shown.out + shown.err;
            EXPECT_NE(shown.err.find("27 - out of main storage."), std::string::npos) << where;
            const std::string shownlast = "\n\nnext";
            EXPECT_TRUE(shown.out.size() >= shownlast.size() &&
                        shown.out.compare(shown.out.size() - shownlast.size(), shownlast.size(), shownlast) == 0)
                << where;
            EXPECT_EQ(liveblocks(), live) << where;
        }
    }
}

// The refusal a signal handler may arm fails the next request of a
// compilation, once: a request made outside one passes it by, the
// compilation it meets is abandoned, and the next program runs.
TEST_F(StorageFaults, ARefusalArmedFromOutsideFailsTheCompilersNextRequestOnce) {
    const std::string program = "(0l1 (1 2) 3)[1000] DISCARD 5 .\n";
    once(program, phase::none, 0);
    const long live = liveblocks();
    refusecompilation(true);
    char* granted = static_cast<char*>(getblock(16));
    ASSERT_NE(granted, nullptr);
    releaseblock(granted);
    output failed = once(program, phase::none, 0).shown;
    EXPECT_NE(failed.err.find("27 - out of main storage."), std::string::npos) << failed.out << failed.err;
    EXPECT_EQ(liveblocks(), live);
    output again = once(program, phase::none, 0).shown;
    EXPECT_EQ(again.out, "\n\n 5") << again.err;
    EXPECT_EQ(again.err, "");
}

}  // namespace

#endif  // QUENTH_FAULT_INJECTION
