// failures_test.cpp: a program that fails leaves every value that lay on
// the stack before it began as it was, whether its instruction failed
// itself, had storage refused or was interrupted, or failed in a run it
// started. The sentinels 77 and 'keep' lie below the operands of each case.
#include <sys/time.h>

#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kept.h"
#include "report/exception.h"
#include "storage/blocks.h"
#include "storage/references.h"

namespace {

using KeptOnFailure = KeptSession;

// An element that the rule refuses, found after the walk has begun. In
// each case the operand whose block the walk could write over is one an
// earlier program left, which nothing else holds.
TEST_F(KeptOnFailure, ARefusalPartWayThroughAnArray) {
    const std::vector<failing> cases = {
        {"77 'keep' (1 2 3) @named SET named .", "named (1 'a' 3) ADD ."},  // a value held by a name
        {"77 'keep' (1 (2 3) (4 'a')) .", "ADD REDUCE ."},             // a reduction keeps its argument
        // The dyadic engine, walk by walk.
        {"77 'keep' (1 (2 3) (4 'a')) .", "1 ADD ."},                  // a scalar and nested values: 17 inside
        {"77 'keep' (1 2.5 'a') .", "1 GREATER ."},                    // a scalar and a mixed array
        {"77 'keep' (1 2.5 'a') .", "(5 6 7) GREATER ."},              // mixed against homogeneous
        {"77 'keep' (5 6 7) .", "(1 2.5 'a') GREATER ."},              // homogeneous against mixed
        {"77 'keep' (1 2.5 'a') (1 2.5 3) .", "GREATER ."},            // two mixed arrays
        {"77 'keep' ((1 2) (3 4)) ((1 2) (3 4 5)) .", "ADD ."},        // nested pairs, the second not conformable
        {"77 'keep' (1i2j3k4l5m6n7o8 'a') .", "2 MULTIPLY ."},         // an octonion's own block, then 149
        {"77 'keep' (1i2j3k4l5m6n7o8 2i2j3k4l5m6n7o8 'a') .", "1 GREATER ."},
        {"77 'keep' (1 2 1i2j3k4l5m6n7o8) .", "5 MAXIMUM ."},          // 994 at the octonion
        {"77 'keep' (9 8 1i2j3k4l5m6n7o8) .", "5 MINIMUM ."},
        {"77 'keep' (2 'a' 'b') .", "(3 1 2) MULTIPLY ."},             // 149 at the third pair
        // CIRCULAR: a selector out of range, or a nested value, after the first.
        {"77 'keep' (0.5 0.25 0.75) .", "(1 2 9) CIRCULAR ."},
        {"77 'keep' 0.5 (1 2 9) .", "CIRCULAR ."},                     // one value, the selectors' block
        {"77 'keep' (0.5 (0.25 0.5)) (1 9) .", "CIRCULAR ."},
        // The monadic engine: mixed, nested, and rules that refuse a value.
        {"77 'keep' (1 2 'a') .", "NEGATIVE ."},
        {"77 'keep' (1 (2 'a')) .", "NEGATIVE ."},
        {"77 'keep' (3 4 -1) .", "FACTORIAL ."},
        {"77 'keep' 'a' BINARY 'b' CATENATE .", "NEGATIVE ."},
        {"77 'keep' 'a' BINARY 'b' CATENATE .", "NUMBER ."},
    };
    for (const failing& test : cases) expectkept(test);
}

// An instruction that its own check refuses, before its runs or after
// them: its operands are as they were when it began (those of LOOP and DIP
// that the runs rewrote are put back), and so is every earlier value a text
// took as its own before it failed.
TEST_F(KeptOnFailure, AnInstructionRefusedByItsOwnCheck) {
    const std::vector<failing> cases = {
        {"77 'keep' 100 3 .", ": 1 ; LOOP ."},                         // 979: neadic
        {"77 'keep' 100 2 .", "ARGS 9 FUNCTION ADD ; LOOP ."},          // 800 before the first pass
        {"77 'keep' (10 20) 5 .", "DYADIC DUP 3 EQUAL CHECK ADD DISCARD ?Y ; LOOP ."},  // 978 in pass 3
        {"77 'keep' (10 20) 5 .", "DYADIC DUP 3 EQUAL CHECK ADD 'a' ?Y NEGATIVE ?Y ; LOOP ."},  // a jump there
        {"77 'keep' 100 200 3 .", "NILADIC 5 ; LOOP ."},                // 980
        {"77 'keep' (1 2) 4 .", "MONADIC NEGATIVE ; LOOP ."},           // 978, the surplus dropped
        // 806 for the value DIP set aside, once the function has filled the stack.
        {"77 'keep' '1 . ' 66312 RESHAPE EXECUTE 'x' .", "MONADIC 7 7 7 7 ; DIP ."},
        {"77 'keep' 1 (1 2) 42 .", "IF ."},                              // 801
        {"77 'keep' 1 'a' 42 .", "IF ."},                                // 802
        // A text that fails, and one that takes earlier values first.
        {"77 'keep' 10 'y' 'NEGATIVE' .", "EXECUTE ."},
        {"77 'keep' 10 'y' 'DISCARD DISCARD ''a'' NEGATIVE' .", "EXECUTE ."},
        {"77 'keep' 10 (1 2) .", "'DISCARD 5 . CLEAR ''a'' NEGATIVE' EXECUTE ."},  // its first program ran
        {"77 'keep' 10 'y' 'NEGATIVE' @g SET 'g' .", "DO ."},
        {"77 'keep' TRIADIC ADD ADD ; @h SET 'h' .", "DO ."},            // 800 for the function it names
        {"77 'keep' 10 'y' .", "NEADIC DISCARD 'a' NEGATIVE ; EXECUTE ."},  // on its caller's frame
    };
    for (const failing& test : cases) expectkept(test);
}

// A failing FLOOR, CEILING or FACTORIAL leaves #CT as it was; one that
// succeeds normalises it, as before.
TEST_F(KeptOnFailure, AFailingRoundingLeavesTheTolerance) {
    pointer tolerance = quads[0][QUADCT];
    takereference(&tolerance);
    for (const char* failing : {"(1.5 'x') FLOOR .", "(1.5 'x') CEILING .", "(1.5 'x') FACTORIAL ."}) {
        run("2.5 @#CT SET .");
        const output shown = run(failing);
        EXPECT_NE(shown.err, "") << failing;
        dropstack();
        EXPECT_EQ(run("#CT DISASSEMBLE .").out, "\n\n 2.5") << failing;
        dropstack();
    }
    run("2.5 @#CT SET . (1.5 2.5) FLOOR .");
    dropstack();
    EXPECT_EQ(run("#CT DISASSEMBLE .").out, "\n\n 1");
    dropstack();
    dropreference(&quads[0][QUADCT]);
    quads[0][QUADCT] = tolerance;
}

// Storage refused, or an interrupt, while an operand an earlier program left
// is being rewritten: the operand is whole (a nested result, or one that
// needs blocks of its own, is built aside), or, where a long walk over it in
// place is broken off, it is discarded with the message.
TEST_F(KeptOnFailure, StorageRefusedOrAnInterruptDuringAnInPlaceRewrite) {
#ifdef QUENTH_FAULT_INJECTION
    const std::vector<failing> refused = {
        {"77 'keep' ((1 2) (3 4) (5 6) (7 8)) ((10 20) (30 40) (50 60) (70 80)) .", "ADD ."},
        {"77 'keep' (1 2) ENCLOSE 5 RESHAPE .", "NEGATIVE ."},
        {"77 'keep' (1 (2 3) 4.5) .", "1 SUBTRACT ."},
        {"77 'keep' (1 2 3) .", "1i2j3k4l5m6n7o8 ADD ."},          // a new octonion block a cell
        {"77 'keep' 1i2j3k4l5m6n7o8 (1 2 3) .", "CIRCULAR ."},       // octonions over the selectors
        {"77 'keep' 1i2j3k4l5m6n7o8 @o SET o o CATENATE .", "(1 2) CIRCULAR ."},  // shared octonion blocks
    };
    for (const failing& test : refused) {
        // Each request for storage the run makes is refused in turn.
        long start = 0, requests = 0;
        dropstack();
        run(test.before);
        runarmed(test.program, [&] { start = allocationsmade(); }, [&] { requests = allocationsmade() - start; });
        ASSERT_GT(requests, 0) << test.program;
        // The first request that fails the case is enough.
        const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
        const int failed = result.total_part_count();
        for (long n = 1; n <= requests && result.total_part_count() == failed; ++n)
            expectkept(test, [n] { failallocation(n); }, [] { failallocation(0); },
                       " with request " + std::to_string(n) + " refused");
    }
#endif
    // A value of 10^5 reals, rewritten in place stretch by stretch.
    const failing longwalk{"77 'keep' 100000 INTERVAL 0.5 ADD .", "EXPONENTIAL .", true};
    const output shown = expectkept(longwalk, interrupting::start, interrupting::stop);
    EXPECT_NE(shown.out.find("User interrupt"), std::string::npos) << shown.out;
}

// A failure inside a function, a loop or EACH that a level-0 instruction
// started: its operands are back as they were when it began (the function
// value it consumed aside), also where the run rewrote them first.
TEST_F(KeptOnFailure, AFailureInsideANestedRun) {
    const std::vector<failing> cases = {
        {"77 'keep' 999 'x' .", "MONADIC nosuchname ; EXECUTE ."},  // a check error inside the function
        {"77 'keep' 999 'x' .", "MONADIC NEGATIVE ; EXECUTE ."},    // EXECUTE of a function value
        {"77 'keep' 999 'x' .", "MONADIC NEGATIVE ; @f SET f EXECUTE ."},  // a function called by name
        {"77 'keep' 999 'x' .", "MONADIC NEGATIVE ; RESULT ."},
        {"77 'keep' 999 'x' .", "MONADIC NEGATIVE ; YIELDTO ."},
        {"77 'keep' 999 'x' .", "MONADIC NEGATIVE ; OPERATOR @op SET op ."},  // an operator runs when pushed
        {"77 'keep' 999 'x' .", "MONADIC NEGATIVE ; @g SET 'g' DO ."},
        {"77 'keep' 999 'x' 5 .", "MONADIC NEGATIVE ; DIP ."},       // the value set aside too
        {"77 'keep' 999 'x' .", "VARS 1 MONADIC NEGATIVE ; EXECUTE ."},  // locals slotted in below
        {"77 'keep' 999 'x' .", "ARGS -1 VARS 1 FUNCTION NEGATIVE ; EXECUTE ."},  // all operands, locals below
        {"77 'keep' 999 'x' .", "NEADIC NEGATIVE ; EXECUTE ."},          // on the caller's own frame
        {"77 'keep' 999 (1 2) (1 2 3) .", "DYADIC ADD ; EXECUTE ."},    // both arguments
        {"77 'keep' 999 (1 2) .", "MONADIC NEGATIVE 'x' ADD ; EXECUTE ."},  // rewritten, then a failure
        {"77 'keep' 999 (1 2) 3 .", "DYADIC DISCARD NEGATIVE 'x' CATENATE ; LOOP ."},  // fails in pass 2
        {"77 'keep' 999 4 (1 2) .", "MONADIC 'x' NEGATIVE ; EACH ."},
        {"77 'keep' 999 (1 'y' 3) .", "MONADIC NEGATIVE ; EACH ."},  // the first element done in place
        {"77 'keep' 999 (1 2 3) (1 1 1) .", "MONADIC 'x' NEGATIVE ; MASK ."},
    };
    for (const failing& test : cases) expectkept(test);
}

#ifdef QUENTH_FAULT_INJECTION
// Storage refused at each allocation in turn inside a run that a level-0
// instruction started, once the one request alone and once every request
// from it on (the clean-up of the failure then finds none either).
TEST_F(KeptOnFailure, StorageRefusedInsideANestedRun) {
    const std::vector<failing> cases = {
        {"77 'keep' 999 (1 2) .", "VARS 1 MONADIC @&1 SET &1 3 RESHAPE 1 ADD &1 CATENATE ; EXECUTE ."},
        {"77 'keep' 999 (1 2) 'k' .", "MONADIC 2 RESHAPE (3 4) CATENATE ; DIP ."},
        {"77 'keep' 999 (1 2) 3 .", "DYADIC ADD 2 INTERVAL CATENATE ; LOOP ."},
        {"77 'keep' 999 (1 2) .", "MONADIC 1 ADD 2 INTERVAL CATENATE ; REEVALUATE ."},
        {"77 'keep' 999 (1 (2 3)) .", "MONADIC 2 RESHAPE ; EACH ."},
        {"77 'keep' 999 (1 2) .", "MONADIC DISCARD 3 INTERVAL MONADIC 2 RESHAPE ; EACH ; EXECUTE ."},  // in place
        {"77 'keep' 999 (1 2 3) (1 1 1) .", "MONADIC 2 MULTIPLY ; MASK ."},
    };
    for (const failing& test : cases) {
        // The requests of a second run: the first makes what later runs find
        // made (a remembered result's entry).
        long start = 0, requests = 0;
        for (int time = 0; time < 2; ++time) {
            dropstack();
            runarmed(test.before, nullptr, nullptr);
            runarmed(test.program, [&] { start = allocationsmade(); }, [&] { requests = allocationsmade() - start; });
        }
        dropstack();
        EXPECT_GT(requests, 0) << test.program;
        for (bool onward : {false, true})
            for (long n = 1; n <= requests && !HasFailure(); ++n)
                expectkept(
                    test, [=] { failallocation(n, onward); }, [] { failallocation(0); },
                    " with allocation " + std::to_string(n) + (onward ? " and every later one" : "") + " refused");
    }
}
#endif

}  // namespace
