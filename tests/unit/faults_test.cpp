// faults_test.cpp: exhausted storage at every allocation of a program.
//
// Built only with the fault injection (QUENTH_FAULTS, the sanitizer build).
// Each program runs once to make the global names it uses; then, for every
// n, it runs again with its n-th request for counted storage refused, until
// a run makes fewer than n requests. Each refusal must be reported as error
// 27, give back every block the run made (its stack dropped), and leave the
// session able to run the next program to its right answer.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "refderef.h"
#include "session.h"

namespace {

class StorageFaults : public Session {
protected:
    std::string directory;
    std::string home;

    // The file programs write into a scratch directory of their own.
    void SetUp() override {
        Session::SetUp();
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        home = here;
        char scratch[] = "/tmp/quenth-faults-XXXXXX";
        ASSERT_NE(mkdtemp(scratch), nullptr);
        directory = scratch;
        ASSERT_EQ(chdir(scratch), 0);
    }

    void TearDown() override {
        failallocation(0);
        Session::TearDown();
        if (!home.empty()) EXPECT_EQ(chdir(home.c_str()), 0);
        if (!directory.empty()) std::system(("rm -rf '" + directory + "'").c_str());
    }

    // Refuses each allocation of program in turn; returns how many it made.
    long everyallocation(const std::string& program) {
        const std::string next = "(1 2 3) 2 MULTIPLY .\n";
        const std::string answer = "\n\n 2 4 6\n";
        run(program);
        dropstack();
        long n = 1;
        for (;; ++n) {
            const long live = liveblocks();
            const long before = allocationsmade();
            failallocation(n);
            Session::output failed = run(program);
            failallocation(0);
            dropstack();
            if (allocationsmade() - before < n) break;  // the run made fewer: all refused once
            EXPECT_NE(failed.err.find("27 - out of main storage."), std::string::npos)
                << program << "allocation " << n << ":\n" << failed.out << failed.err;
            EXPECT_EQ(liveblocks(), live) << program << "allocation " << n << ": blocks left";
            Session::output after = run(next);
            dropstack();
            EXPECT_EQ(after.out, answer) << program << "after allocation " << n << ":\n" << after.err;
            EXPECT_EQ(after.err, "");
            EXPECT_EQ(liveblocks(), live) << program << "after allocation " << n;
            if (HasFailure()) break;  // one finding at a time is enough to read
        }
        return n - 1;
    }
};

TEST_F(StorageFaults, EveryAllocationOfARepresentativeProgramMayFail) {
    const std::vector<std::string> programs = {
        "1 2 ADD 3.5 MULTIPLY 2i3 ADD .\n",                              // numbers
        "(1 2 3) (4 5 6) ADD 'text' DISCARD .\n",                         // vectors
        "((1 2) (3 (4 5)) 'ab') DUPLICATE DISCARD #PI ADD .\n",           // nested constants
        "(1 2 3) @faultv SET faultv faultv ADD @.faultw SET .faultw %mark .\n",  // names
        "4 VARS 1 MONADIC @&1 SET &1 &1 MULTIPLY ; YIELDTO .\n",          // a function call
        "VARS 0 NILADIC 7 @.a SET .a $b ; YIELDTO .\n",                   // a function's private table
        "NILADIC 3 ; YIELD .\n",                                          // a yielded body
        "(1 (2 3) 4) MONADIC 10 MULTIPLY ; EACH .\n",                     // EACH
        "1 3 MONADIC DISCARD ; LOOP .\n",                                 // LOOP
        "(1 2) (3 (4 5)) CATENATE (6) CATENATE .\n",                      // CATENATE
        "(1 2 3 4) ADD REDUCE (2 3) RESHAPE .\n",                         // a reduction and RESHAPE
        "(1 (2 3) 'ab') 'faultfile' WRITE 'faultfile' READ .\n",          // a file written and read back
    };
    for (const std::string& program : programs) {
        long made = everyallocation(program);
        EXPECT_GT(made, 0) << program;
        if (HasFailure()) break;
    }
}

}  // namespace
