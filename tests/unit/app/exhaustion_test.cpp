// The interpreter under a limit of address space: every failure to get
// storage is 27, abandons its program, and the next program runs and gives
// its right answer.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "child.h"

namespace {

std::string repeated(const std::string& word, size_t times) {
    std::string text;
    text.reserve(word.size() * times);
    for (size_t i = 0; i < times; ++i) text += word;
    return text;
}

TEST(Exhaustion, EveryInstructionThatAllocatesGives27AndTheNextProgramRuns) {
    if (!addresslimits) GTEST_SKIP() << "no limit of address space under the address sanitizer";
    Folder folder;
    folder.write("big", "(" + repeated("7 ", 1500000) + ") .\n");
    {
        Child saving({}, 0, folder.path);
        saving.write("1000000 INTERVAL @big SET 'ws' SAVE .\n");
        ASSERT_EQ(saving.finish(), 0);
    }
    const struct {
        const char* what;
        rlim_t megabytes;
        std::string program;
    } cases[] = {
        {"the compiler's constant", 20, "(" + repeated("1000 ", 400000) + ") DISCARD ."},
        {"the input line", 20, "'" + std::string(8000000, 'a') + "' SHAPE ."},
        {"an octonion product", 200, "1700000 INTERVAL 1i2j3k4l5m6n7o8 MULTIPLY SHAPE ."},
        {"RESHAPE", 100, "1 (4000 4000) RESHAPE SHAPE ."},
        {"READ", 100, "'big' READ SHAPE ."},
        {"TEXTREAD", 60, "'big' TEXTREAD SHAPE ."},
        {"LOAD", 60, "'ws' LOAD big SHAPE ."},
    };
    for (const auto& c : cases) {
        Child child({}, c.megabytes << 20, folder.path);
        child.write("CLEAR 77 .\n" + c.program + "\nCLEAR 3 4 ADD .\n");
        child.finish();
        EXPECT_TRUE(child.cleanexit()) << c.what << ": " << child.status << child.err.substr(0, 300);
        EXPECT_NE(child.err.find("27 - out of main storage."), std::string::npos) << c.what;
        EXPECT_EQ(child.out.substr(child.out.size() < 4 ? 0 : child.out.size() - 4), "\n 7\n") << c.what;
    }
}

// What was compiled of a program before storage ran out is not run, and the
// rest of its text up to its end mark is not run as a program of its own.
TEST(Exhaustion, AnAbandonedConstantLeavesNothingOnTheStack) {
    if (!addresslimits) GTEST_SKIP() << "no limit of address space under the address sanitizer";
    Child child({}, rlim_t(20) << 20);
    child.write("CLEAR 77 .\n(" + repeated("1000 ", 400000) + ") DISCARD .\n5 ADD .\n");
    child.finish();
    EXPECT_TRUE(child.cleanexit());
    EXPECT_NE(child.err.find("27 - out of main storage."), std::string::npos);
    EXPECT_EQ(child.out, "\n\n 77\n\n 82\n");
}

// What an earlier program reserved leaves a later one the room it has in a
// fresh session: a medium block made first reserves no region of address
// space that the limit then counts against a large value.
TEST(Exhaustion, AProgramRunsUnderALimitAsItDoesInAFreshSession) {
    if (!addresslimits) GTEST_SKIP() << "no limit of address space under the address sanitizer";
    const rlim_t limit = rlim_t(400000) << 10;
    const std::string large = "6000000 INTERVAL SHAPE .\n";
    {
        Child fresh({}, limit);
        fresh.write(large);
        EXPECT_EQ(fresh.finish(), 0);
        ASSERT_EQ(fresh.out, "\n\n 6000000\n") << fresh.err.substr(0, 300);
    }
    Child child({}, limit);
    child.write("10000 INTERVAL SHAPE .\n" + large);
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(child.err, "");
    EXPECT_EQ(child.out, "\n\n 10000\n\n 6000000\n");
}

// The small blocks of many short vectors, once dropped, leave their storage
// to a value larger than any of them: the slabs they were carved from go
// back to the system whole.
TEST(Exhaustion, DroppedSmallBlocksLeaveRoomForALargeValue) {
    if (!addresslimits) GTEST_SKIP() << "no limit of address space under the address sanitizer";
    Child child({}, rlim_t(153600) << 10);
    child.write("250000 INTERVAL MONADIC 2 RESHAPE ; EACH DISCARD 2500000 INTERVAL SHAPE .\n");
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(child.err, "");
    EXPECT_EQ(child.out, "\n\n 2500000\n");
}

// Start-up itself may find too little storage: from the smallest limit at
// which the process starts at all up to one that lets it run, every start
// either runs the program or reports 27 and ends with a failure status,
// never with an abort.
TEST(Exhaustion, StartUpWithTooLittleStorageReports27AndFails) {
    if (!addresslimits) GTEST_SKIP() << "no limit of address space under the address sanitizer";
    bool refused = false, ran = false;
    for (rlim_t kilobytes = 2048; kilobytes <= 65536 && !ran; kilobytes += 256) {
        Child child({}, kilobytes << 10);
        child.write("1 2 ADD .\n");
        child.finish();
        // Below some limit the system cannot even load the program: it then
        // ends by a signal before writing anything, or the C library's
        // start-up, before main, finds no room for the thread's storage and
        // ends it with a message of its own.
        if (WIFSIGNALED(child.status) && child.out.empty() && child.err.empty()) continue;
        if (child.out.empty() && child.err.rfind("Fatal glibc error", 0) == 0) continue;
        SCOPED_TRACE(std::to_string(kilobytes) + " KB: " + child.err.substr(0, 300));
        ASSERT_TRUE(WIFEXITED(child.status)) << "status " << child.status;
        if (WEXITSTATUS(child.status) == 0) {
            ran = child.out == "\n\n 3\n";
        } else {
            EXPECT_NE(child.err.find("27 - out of main storage."), std::string::npos);
            EXPECT_EQ(child.err.find("terminate"), std::string::npos);
            refused = true;
        }
    }
    EXPECT_TRUE(refused) << "no limit made start-up fail";
    EXPECT_TRUE(ran) << "no limit let the program run";
}

// Storage that stays refused, as under the address sanitizer's limit of
// resident storage once it is passed: a failing EACH cleans up without
// asking for more (at level 0, and inside a function, where it built its
// result over its argument), and a main loop whose compilations cannot even
// begin ends with 27 and a failure status instead of asking again for ever.
TEST(Exhaustion, StorageThatStaysRefusedEndsTheSessionWithoutACrashOrASpin) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a limit of resident storage needs the address sanitizer";
#else
    const std::string refused = "\n27 - out of main storage.\n";
    const char* outer = std::getenv("ASAN_OPTIONS");
    const std::string kept = outer ? outer : "";
    // The limit lies a little above what the interpreter holds once started
    // (the sanitizers' own tables are most of it): below that, storage would
    // be refused already to the start-up, before the interpreter can report.
    long started = 0;
    {
        Child probe;
        probe.write("1 .\n");
        if (probe.waitfor(" 1")) started = probe.residentkilobytes() / 1024;
        probe.finish();
    }
    ASSERT_GT(started, 0);
    const std::string options = "soft_rss_limit_mb=" + std::to_string(started + 40) +
                                ":quarantine_size_mb=0:allocator_may_return_null=1";
    for (const char* program : {
             "300000 INTERVAL MONADIC 2 RESHAPE ; EACH SHAPE .\n",
             "0 MONADIC DISCARD 300000 INTERVAL MONADIC 2 RESHAPE ; EACH SHAPE ; EXECUTE .\n",
         }) {
        SCOPED_TRACE(program);
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        Child child;
        if (outer)
            setenv("ASAN_OPTIONS", kept.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
        child.write(std::string("CLEAR 77 'keep' .\n") + program + "CLEAR 6 7 MULTIPLY .\n");
        // A loop that asks again for ever writes 27 without end.
        const bool spinning = child.waitforerror(repeated(refused, 50));
        EXPECT_FALSE(spinning) << "27 again and again";
        if (spinning) child.signal(SIGKILL);
        child.finish();
        ASSERT_TRUE(WIFEXITED(child.status)) << child.status << child.err.substr(0, 2000);
        EXPECT_NE(child.err.find(refused), std::string::npos);
        EXPECT_EQ(child.err.find("ERROR: AddressSanitizer"), std::string::npos) << child.err.substr(0, 2000);
        // Either storage came back and the last program ran, or the session
        // stopped for want of it.
        if (WEXITSTATUS(child.status) == 0)
            EXPECT_EQ(child.out.substr(child.out.size() < 4 ? 0 : child.out.size() - 4), "\n 42\n");
        else
            EXPECT_EQ(WEXITSTATUS(child.status), 1);
    }
#endif
}

}  // namespace
