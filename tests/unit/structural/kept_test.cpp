// kept_test.cpp: the structural instructions that rewrite the top in place
// (ENCAPSULATE, DECAPSULATE, FIRST, and RESHAPE's shape) keep the values an
// earlier program left when storage is refused or an interrupt comes part
// way: exactly, or, for a top whose own cells were being converted, by
// discarding it with the message. The sentinels 77 and 'keep' lie below.
#include <sys/time.h>

#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kept.h"
#include "report/exception.h"
#include "storage/blocks.h"

namespace {

using KeptInPlace = KeptSession;

#ifdef QUENTH_FAULT_INJECTION
TEST_F(KeptInPlace, StorageRefusedAtEachRequest) {
    const std::vector<failing> cases = {
        // the top's own cells, converted one by one
        {"77 'keep' ((1 2) 'ab' (3.5 4.5)) .", "ENCAPSULATE .", true},
        {"77 'keep' ((1 2 3 4 5) ((6 7) 8) (9 10)) .", "ENCAPSULATE .", true},
        {"77 'keep' (1 2.5 (3i4 (0l1 2))) .", "DECAPSULATE .", true},
        // cells a name shares: converted in a copy, which goes
        {"77 'keep' ((1 2) 'ab' (3.5 4.5)) @fkeptc SET fkeptc .", "ENCAPSULATE ."},
        {"77 'keep' (1 2.5 (3i4 (0l1 2))) @fkeptd SET fkeptd .", "DECAPSULATE ."},
        // a matrix's rows cut, a vector's first cell taken
        {"77 'keep' (1 2 3 4 5 6)[2 3] .", "FIRST ."},
        {"77 'keep' ((1 2) 'a' 3 4.5)[2 2] .", "FIRST ."},
        {"77 'keep' (0l1 2 3) @fkeptf SET fkeptf .", "FIRST ."},
        // a shape of reals converted to counts, in place or in a copy
        {"77 'keep' (1 2 3) (2.0 3.0) .", "RESHAPE ."},
        {"77 'keep' (1 2 3) (2.0 3.0) @fkeptr SET fkeptr .", "RESHAPE ."},
    };
    for (const failing& test : cases) {
        long start = 0, requests = 0;
        dropstack();
        run(test.before);
        const output answer =
            runarmed(test.program, [&] { start = allocationsmade(); }, [&] { requests = allocationsmade() - start; });
        ASSERT_GT(requests, 0) << test.program;
        const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
        const int failed = result.total_part_count();
        for (long n = 1; n <= requests && result.total_part_count() == failed; ++n) {
            // A refusal the instruction can do without (a block left at its
            // size) gives the right answer.
            dropstack();
            run(test.before);
            const output shown = runarmed(test.program, [n] { failallocation(n); }, [] { failallocation(0); });
            if (shown.out == answer.out && shown.err.empty()) continue;
            expectkept(test, [n] { failallocation(n); }, [] { failallocation(0); },
                       " with request " + std::to_string(n) + " refused");
        }
    }
}
#endif

// A long walk over the top's own cells, broken off, discards the top with
// the message; over cells a name shares it leaves the top as it was.
TEST_F(KeptInPlace, AnInterruptPartWayThroughANestedWalk) {
    const std::vector<failing> cases = {
        {"77 'keep' (1 2) ENCLOSE 50000 RESHAPE .", "ENCAPSULATE .", true},
        {"77 'keep' (1 2) ENCLOSE 50000 RESHAPE @fkepti SET fkepti .", "ENCAPSULATE ."},
        {"77 'keep' 1i2 50000 RESHAPE .", "DECAPSULATE .", true},
        {"77 'keep' 1i2 50000 RESHAPE @fkeptj SET fkeptj .", "DECAPSULATE ."},
    };
    for (const failing& test : cases) {
        const output shown = expectkept(test, interrupting::start, interrupting::stop);
        EXPECT_NE(shown.out.find("User interrupt"), std::string::npos) << test.before << shown.out;
    }
}

}  // namespace
