// failures_test.cpp: a program that fails leaves every value that lay on
// the stack before it began as it was, whether its instruction failed
// itself, had storage refused or was interrupted, or failed in a run it
// started. The sentinels 77 and 'keep' lie below the operands of each case.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kept.h"

namespace {

using KeptOnFailure = KeptSession;

// An element that the rule refuses, found after the walk has begun.
TEST_F(KeptOnFailure, ARefusalPartWayThroughAnArray) {
    const std::vector<failing> cases = {
        {"77 'keep' (1 2 3) @named SET named .", "named (1 'a' 3) ADD ."},  // a value held by a name
        {"77 'keep' (1 (2 3) (4 'a')) .", "ADD REDUCE ."},             // a reduction keeps its argument
    };
    for (const failing& test : cases) expectkept(test);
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
