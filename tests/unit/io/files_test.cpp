// files_test.cpp: the path check, and workspaces whose writing fails.
//
// Each test works in a fresh temporary directory of its own and goes back to
// the directory it started in.
#include <dirent.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <atomic>

#include "context.h"
#include "core/globals.h"
#include "frontend/fill.h"
#include "io/paths.h"
#include "machine/machine.h"
#include "report/exception.h"
#include "storage/references.h"
#include "timing.h"

namespace {

class Files : public ScratchFolderRuns {
protected:
    // The names in the directory, but the given one.
    int otherfiles(const char* but) {
        int count = 0;
        std::string command = "ls -A | grep -v -x '" + std::string(but) + "' | wc -l";
        FILE* listing = popen(command.c_str(), "r");
        if (!listing || std::fscanf(listing, "%d", &count) != 1) count = -1;
        if (listing) pclose(listing);
        return count;
    }
};

TEST_F(Files, ThePathCheckKeepsNamesBelowTheWorkingDirectory) {
    ASSERT_EQ(mkdir("sub", 0755), 0);
    ASSERT_EQ(symlink("/etc", "etc"), 0);
    ASSERT_EQ(symlink("..", "up"), 0);
    ASSERT_EQ(symlink("sub", "down"), 0);
    ASSERT_EQ(symlink("/tmp/quenth-nowhere/file", "dangling"), 0);
    const struct {
        const char* name;
        int accepted;
    } rows[] = {
        {"f", 1}, {"", 1}, {"a/../b", 1}, {"./x", 1}, {"x/..", 1}, {"sub/f", 1}, {"sub//f", 1},
        {".hidden", 1}, {"..x", 1}, {"down/f", 1}, {"down/../f", 1}, {"missing/f", 1},
        {"/etc/passwd", 0}, {"..", 0}, {"../x", 0}, {"./../x", 0}, {"a//../../x", 0}, {"a/./../../x", 0},
        {"etc", 0}, {"etc/passwd", 0}, {"etc/newfile", 0}, {"up/x", 0}, {"up", 0}, {"dangling", 0},
        {"sub/../up/x", 0}, {"etc/../f", 0},
    };
    for (const auto& row : rows) EXPECT_EQ(checkpath(row.name), row.accepted) << row.name;
}

// A workspace write that fails part of the way (here: the file size limit)
// reports the instruction's number, leaves the old workspace as it was, and
// leaves no temporary file behind.
TEST_F(Files, AFailedSaveKeepsTheOldWorkspace) {
    run("(1 2 3) 'ws' SAVE");
    ASSERT_EQ(errors, "");
    const std::string old = contents("ws");
    ASSERT_NE(old.find(" ( 1 2 3 )"), std::string::npos);
    while (sp > &stack[0][0]) dropreference(sp--);

    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    for (const char* instruction : {"SAVE", "DUMPSTACK"}) {
        run(std::string("10000 INTERVAL 'ws' ") + instruction);
        EXPECT_NE(errors.find(std::string(instruction) == "SAVE" ? "713 - " : "723 - "), std::string::npos)
            << instruction << ": " << errors;
        EXPECT_EQ(contents("ws"), old) << instruction;
        EXPECT_EQ(otherfiles("ws"), 0) << instruction;
        // The name and the value stay on the stack.
        ASSERT_EQ(sp - bottom, 1);
        EXPECT_NE(sp->type_details & HASASCII, 0u);
        while (sp > &stack[0][0]) dropreference(sp--);
    }
    run("10000 INTERVAL 'big' WRITE");
    EXPECT_NE(errors.find("711 - "), std::string::npos) << errors;
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
}

// Every writer writes whole or not at all: a write that fails part way (here
// past a limit of the file's size) leaves the old file as it was, a new file
// not made at all, and no other file behind; the failure is reported with the
// writer's own number.
TEST_F(Files, AFailedWriteOrAppendLeavesTheOldFileOrNone) {
    struct row {
        const char* instruction;
        bool existing;      // the file is there before, holding " 1 2 3\n"
        const char* number;
    };
    const row rows[] = {
        {"WRITE", true, "711 - "},     {"WRITE", false, "711 - "},     {"TEXTWRITE", true, "711 - "},
        {"TEXTWRITE", false, "711 - "}, {"APPEND", true, "705 - "},    {"APPEND", false, "705 - "},
        {"TEXTAPPEND", true, "705 - "}, {"TEXTAPPEND", false, "705 - "},
    };
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    for (const row& r : rows) {
        const std::string label = std::string(r.instruction) + (r.existing ? " over a file" : " to a new file");
        std::remove("f");
        if (r.existing) std::ofstream("f") << " 1 2 3\n";
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        run(std::string("10000 INTERVAL 'f' ") + r.instruction, 0);  // APPEND's errors jump
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_NE(errors.find(r.number), std::string::npos) << label << ": " << errors;
        struct stat status;
        if (r.existing)
            EXPECT_EQ(contents("f"), " 1 2 3\n") << label;
        else
            EXPECT_NE(stat("f", &status), 0) << label;
        EXPECT_EQ(otherfiles("f"), 0) << label;
        // The value and the name stay on the stack.
        EXPECT_EQ(sp - bottom, 1) << label;
        while (sp > &stack[0][0]) dropreference(sp--);
    }
    // Within the limit, the same writers write as ever.
    std::remove("f");
    run("(1 2) 'f' WRITE (3 4) 'f' APPEND 5 'f' TEXTAPPEND");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(contents("f"), " ( 1 2 )\n ( 3 4 ) 5");
    std::signal(SIGXFSZ, previous);
}

// A new workspace gets the permissions a plain open would give; one written
// over an old one keeps the old one's.
TEST_F(Files, AWorkspaceKeepsThePermissionsOfTheOldOne) {
    run("1 'new' SAVE 2 'old' SAVE");
    ASSERT_EQ(errors, "");
    const mode_t mask = umask(0);
    umask(mask);
    struct stat status;
    ASSERT_EQ(stat("new", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask);
    ASSERT_EQ(chmod("old", 0640), 0);
    run("3 'old' SAVE");
    ASSERT_EQ(stat("old", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_NE(contents("old").find(" 3\n"), std::string::npos);
}

// An operation's error jumps out of the programs of READ and LOAD to the
// recovery point of the level-0 run; the file they read is closed on the way.
TEST_F(Files, AJumpOutOfReadOrLoadClosesTheFile) {
    {
        std::ofstream bad("bad");
        bad << "1 .\n'a' 1 ADD .\n2 .\n";
    }
    // Counted in this process: a listing by a child raced the closing of the
    // pipe that read it.
    auto descriptors = [] {
        int count = 0;
        if (DIR* listing = opendir("/proc/self/fd")) {
            while (readdir(listing)) ++count;
            closedir(listing);
        } else {
            count = -1;
        }
        return count;
    };
    const int before = descriptors();
    for (int i = 0; i < 20; ++i) {
        run(i % 2 ? "'bad' READ" : "'bad' LOAD", 0);
        EXPECT_NE(errors.find("17 - "), std::string::npos) << errors;
    }
    EXPECT_EQ(descriptors(), before);
}

// The file instructions open a name beneath the working directory: a link or
// ".." out of it is refused by the open itself, not only by the path check
// made before it. The fixture's directory is the outside here.
class FilesBeneath : public Files {
protected:
    std::string secret;  // a file outside
    std::string absent;  // a name outside that must never be created

    void SetUp() override {
        Files::SetUp();
        secret = directory + "/secret";
        absent = directory + "/absent";
        std::ofstream(secret) << "SECRET";
        ASSERT_EQ(mkdir("inner", 0755), 0);
        ASSERT_EQ(chdir("inner"), 0);
    }
};

TEST_F(FilesBeneath, TheOpenRefusesNamesThatLeave) {
    ASSERT_EQ(symlink(secret.c_str(), "out"), 0);
    ASSERT_EQ(symlink(absent.c_str(), "new"), 0);
    ASSERT_EQ(symlink(directory.c_str(), "up"), 0);
    for (const char* name : {"out", "new", "../secret", "a/../../secret", "up/secret", "up/absent"})
        for (const char* mode : {"r", "w", "a", "r+b"}) {
            FILE* stream = openstream(name, mode);
            EXPECT_EQ(stream, nullptr) << name << " " << mode;
            if (stream) std::fclose(stream);
        }
    std::string last;
    EXPECT_LT(openfolder("up/ws", last), 0);
    EXPECT_LT(openfolder("../ws", last), 0);
    EXPECT_EQ(contents(secret.c_str()), "SECRET");
    EXPECT_NE(access(absent.c_str(), F_OK), 0);

    // A nested name, a ".." that stays, and SAVE beside a nested file.
    ASSERT_EQ(mkdir("sub", 0755), 0);
    run("'nested' 'sub/t' TEXTWRITE 'sub/../sub/t' TEXTREAD 'z' 'sub/ws' SAVE");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(contents("sub/t"), "nested");
    EXPECT_NE(contents("sub/ws").find("nested"), std::string::npos);
}

// A second thread swaps the name between a plain file and a link outside
// while the instructions check and open it: no byte outside is read or
// written, whichever way each round falls. Each new entry is one link made
// and renamed, so that the name is a plain file about as long as it is a
// link; the reads go on past their count until one has opened the plain
// file, or for a time.
TEST_F(FilesBeneath, ALinkSwappedAfterTheCheckLeadsNowhereOutside) {
    std::ofstream("source") << "i";
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        for (unsigned round = 0; !done; ++round) {
            if (round % 2) {
                link("source", "plain");
                std::rename("plain", "race");
            } else {
                symlink(round % 4 ? secret.c_str() : absent.c_str(), "link");
                std::rename("link", "race");
            }
        }
    });
    stopsatend stop{done, swapper};
    int opened = 0;
    const Deadline deadline(60);
    for (int round = 0; round < 600 || (opened == 0 && !deadline.passed()); ++round) {
        run(round % 2 ? "'race' TEXTREAD" : "'w' 'race' TEXTWRITE", 0);
        // At level 0 a value read is printed: the outside text never is.
        EXPECT_EQ(errors.find("SECRET"), std::string::npos) << round;
        if (round % 2 && errors.find(" - ") == std::string::npos) ++opened;
        dropall();
    }
    EXPECT_EQ(contents(secret.c_str()), "SECRET");
    EXPECT_NE(access(absent.c_str(), F_OK), 0);
    EXPECT_GT(opened, 0);
}

}  // namespace
