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
// started.
TEST_F(KeptOnFailure, AFailureInsideANestedRun) {
    const std::vector<failing> cases = {
        {"77 'keep' 999 'x' .", "MONADIC nosuchname ; EXECUTE ."},  // a check error inside the function
    };
    for (const failing& test : cases) expectkept(test);
}

}  // namespace
