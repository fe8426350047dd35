// wholefile_test.cpp: every write whole: through a symbolic link, past the
// limit of a file's size, against a process that swaps the temporary, and
// under the longest names.
#include <dirent.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "context.h"

namespace {

class WholeFiles : public ScratchFolderRuns {
protected:
    void SetUp() override { enter("/tmp/quenth-whole-XXXXXX"); }

    static int entries() {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(".")) count += entry.exists() || true;
        return count;
    }
};

// SAVE and WRITE onto a link replace the file it leads to by a new one made
// beside it: the link stays, the old text is whole until the new one is.
TEST_F(WholeFiles, AWriteThroughALinkReplacesItsTarget) {
    ASSERT_EQ(mkdir("sub", 0755), 0);
    std::ofstream("sub/real") << "old";
    ASSERT_EQ(symlink("sub/real", "link"), 0);
    ASSERT_EQ(symlink("link", "twice"), 0);
    ASSERT_EQ(link("sub/real", "sub/kept"), 0);  // its number stays taken
    struct stat before, after;
    ASSERT_EQ(stat("sub/real", &before), 0);
    run("(1 2 3) 'twice' WRITE DISCARD 7 'link' SAVE");
    EXPECT_EQ(errors, "");
    struct stat link;
    ASSERT_EQ(lstat("link", &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    ASSERT_EQ(stat("sub/real", &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file, renamed into place
    EXPECT_EQ(contents("sub/real"), ".\n 7\n.\n");
    EXPECT_EQ(entries(), 3);  // sub, link, twice: no temporary
    dropall();
    run("'link' LOAD");
    ASSERT_EQ(sp - bottom, 0);
    EXPECT_EQ(sp->data_pointer[0].Integer.number, 7);
}

// Past a limit of the file's size, with the signal of that limit in its
// default action (which would end the process), each writer fails with its
// number as on a full disk: the old file stays, an append is cut back, no
// temporary is left.
TEST_F(WholeFiles, AWritePastTheSizeLimitFailsAndTheSessionGoesOn) {
    struct row {
        const char* instruction;
        const char* number;
    };
    const row rows[] = {{"WRITE", "711 - "},  {"TEXTWRITE", "711 - "}, {"APPEND", "705 - "},
                        {"TEXTAPPEND", "705 - "}, {"SAVE", "713 - "}, {"DUMPSTACK", "723 - "}};
    auto previous = std::signal(SIGXFSZ, SIG_DFL);
    run("1 'f' WRITE");  // a write before sets the signal as the writers need it
    dropall();
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 20 * 1024;
    for (const row& r : rows) {
        std::ofstream("f") << " 1 2 3\n";
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        run(std::string("100000 INTERVAL 'f' ") + r.instruction, 0);
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_NE(errors.find(r.number), std::string::npos) << r.instruction << ": " << errors;
        EXPECT_EQ(contents("f"), " 1 2 3\n") << r.instruction;
        EXPECT_EQ(entries(), 1) << r.instruction;
        dropall();
    }
    std::signal(SIGXFSZ, previous);
}

// Names of 249 to 255 bytes, the longest the system takes, are written and
// read back.
TEST_F(WholeFiles, TheLongestNamesAreWritten) {
    for (size_t length = 249; length <= 255; ++length) {
        const std::string name(length, 'n');
        run("(" + std::to_string(length) + ") '" + name + "' WRITE DISCARD '" + name + "' READ");
        EXPECT_EQ(errors, "") << length;
        ASSERT_EQ(sp - bottom, 0) << length;
        EXPECT_EQ(sp->data_pointer[0].Integer.number, int32_t(length));
        dropall();
        run("'" + name + "' SAVE '" + name + "' LOAD");
        EXPECT_EQ(errors, "") << length;
        std::remove(name.c_str());
    }
    EXPECT_EQ(entries(), 0);
}

// A second process of the same user replaces every temporary it sees by a
// link: whatever it does, a write reported as done left the target a plain
// file holding the text written, and the file the link leads to is never
// written. (A write reported as failed may leave the link in place; it is
// taken away, as the user told of the failure would.)
TEST_F(WholeFiles, ATemporarySwappedForALinkIsNeverRenamedIntoPlace) {
    std::ofstream("elsewhere") << "ELSEWHERE";
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        while (!done) {
            DIR* folder = opendir(".");
            if (!folder) continue;
            while (dirent* entry = readdir(folder)) {
                const std::string name = entry->d_name;
                if (name.rfind("f.", 0) != 0) continue;
                symlink("elsewhere", "swap");
                std::rename("swap", name.c_str());
            }
            closedir(folder);
        }
    });
    stopsatend stop{done, swapper};
    int failed = 0;
    for (int round = 0; round < 400; ++round) {
        const std::string value = std::to_string(round);
        run(value + " 'f' WRITE");
        if (errors.find(" - ") != std::string::npos) {
            ++failed;
            std::remove("f");
            dropall();
            continue;
        }
        struct stat status;
        ASSERT_EQ(lstat("f", &status), 0);
        ASSERT_TRUE(S_ISREG(status.st_mode)) << round;
        EXPECT_EQ(contents("f"), " " + value + "\n") << round;
        dropall();
    }
    EXPECT_EQ(contents("elsewhere"), "ELSEWHERE");
    EXPECT_LT(failed, 400);
}

}  // namespace
