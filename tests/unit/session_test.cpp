// session_test.cpp: what a long session keeps. A program run a hundred
// thousand times in one interpreter must leave the count of live blocks and
// the peak resident size where they were after the first ten thousand runs.
#include <sys/resource.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "refderef.h"
#include "session.h"

namespace {

class LongSession : public Session {};

long peakresident() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // KiB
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
