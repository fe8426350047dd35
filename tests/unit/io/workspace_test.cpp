// workspace_test.cpp: a workspace that one interpreter saved loads back in a
// fresh run with every value as it was.
//
// The interpreter itself saves the variables and the stack (a child process
// that makes them); this process, which never held them, loads the file and
// compares each value field by field with the value the same program makes
// here: rank, shape, depth, flags, and every cell's type, subtype, qualifiers
// and payload, reals by their bits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "child.h"
#include "context.h"
#include "layout.h"
#include "storage/references.h"

namespace {

using valuelayout::layout;

struct savedvalue {
    const char* name;
    const char* program;
};


// Polar values of every hypercomplex kind, in radians and in degrees, with
// and without the r mark, made by literals and by POLAR and DEG; mixed and
// nested vectors with binary characters.
const savedvalue saved[] = {
    {"wscomplex", "(1i1 2i2) POLAR"},
    {"wsliterals", "(2p1 r3p0.5 -1p-2 nanp1 -infp0.5 1p-0.0)"},
    {"wsdegrees", "(d2p90 dr2p45 d1p33.3 d2p0.1)"},
    {"wsdeg", "(1i1 2i2 0i3) POLAR DEG"},
    {"wsquaternions", "(1i1j1k1 2j3 0k1) POLAR"},
    {"wsquaternionliterals", "(1p2q3 r1p0q1r2 d1p90q45 dr1p30q60r90 d2p0.1q179.9)"},
    {"wsoctonions", "(1i1j1k1l1m1n1o1 1l2) POLAR"},
    {"wsoctonionliterals", "(1p1s2 r2p1q2r3s4t5u6v7 d1p0q0r0s45 dr1p90q0r0s0t0u0v1)"},
    {"wsmixed", "(d2p90 1 2p1q2 'c' 3p1s1 2.5 1i2)"},
    {"wscharacters", "'`0#01100001`b' 1 CAT"},
    {"wsbinaries", "(`0#00000000` `0#11111111` 'x' 0#101 `0#00100010`)"},
    {"wsnested", "(1 (d2p90 `0#01000001`) 'ab' (r1p2q3 (`0#00100111` 2)))"},
    // Texts holding the bytes a string cannot, written as vectors of quoted
    // characters; values nested deeper than 255 levels.
    {"wsquotes", "(97 34 0 98) ENASCII"},
    {"wsdeep256", "(1 2) 255 DYADIC DISCARD ENCLOSE ; LOOP"},
    {"wsdeep300", "('a' 2.5) 299 DYADIC DISCARD ENCLOSE ; LOOP"},
};

// Values left on the stack, saved after the variables.
const char* const stacked[] = {"(d2p90 2p1q0r0s1)", "'`0#01100001`b' 1 CAT", "(1i1j1k1 2i2) POLAR DEG"};

class Workspace : public ContextZeroRuns {
protected:
    Folder folder;
    std::string home;

    void SetUp() override {
        ContextZeroRuns::SetUp();
        home = std::filesystem::current_path();
    }
    void TearDown() override {
        dropall();
        ASSERT_EQ(chdir(home.c_str()), 0);
    }

    // The layout of the value a program leaves here.
    std::string made(const char* program) {
        run(program);
        EXPECT_EQ(sp, bottom) << program << ": " << errors;
        std::string value = sp == bottom ? layout(*sp) : "";
        dropall();
        return value;
    }
};

TEST_F(Workspace, PolarVectorsAndBinaryCharactersLoadBackWholeInAFreshRun) {
    std::string programs;
    for (const savedvalue& value : saved) programs += std::string(value.program) + " @" + value.name + " SET .\n";
    for (const char* program : stacked) programs += std::string(program) + " .\n";
    programs += "'ws' SAVE .\n";
    Child saver({}, 0, folder.path);
    saver.write(programs);
    saver.finish();
    ASSERT_TRUE(saver.cleanexit()) << saver.err;
    ASSERT_EQ(saver.err, "");

    std::vector<std::string> expected;
    for (const savedvalue& value : saved) expected.push_back(made(value.program));
    std::vector<std::string> expectedstack;
    for (const char* program : stacked) expectedstack.push_back(made(program));

    ASSERT_EQ(chdir(folder.path.c_str()), 0);
    run("'ws' LOAD");
    EXPECT_EQ(errors, "");  // nothing reported, nothing written by the scanner
    ASSERT_EQ(sp, bottom + 2);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(layout(bottom[k]), expectedstack[k]) << stacked[k];
    for (size_t k = 0; k < std::size(saved); ++k) {
        run(saved[k].name);
        ASSERT_EQ(sp, bottom + 3) << saved[k].name << ": " << errors;
        EXPECT_EQ(layout(*sp), expected[k]) << saved[k].program;
        dropreference(sp--);
    }
}

// A value nested deeper than the C stack lets the printer go is refused with
// 806 by SAVE and WRITE, which leave the files they would have replaced as
// they were and no temporary file; its display is refused the same way, and
// the session goes on. The stack here is 8 MB, where the interpreter cannot
// print a value 32767 deep.
TEST(WorkspaceStack, AValueTooDeepForTheStackIsRefusedAndNothingIsWritten) {
    Folder folder;
    folder.write("ws", "old workspace\n");
    folder.write("f", "old value\n");
    folder.write("in",
                 "(1 2) 32766 DYADIC DISCARD ENCLOSE ; LOOP @d SET 'ws' SAVE .\n"
                 "d 'f' WRITE .\n"
                 "d .\n"
                 "CLEAR 'ws' TEXTREAD 'f' TEXTREAD CATENATE .\n");
    const std::string command = "cd " + folder.path + " && ulimit -s 8192 2>/dev/null; exec " +
                                QUENTH_INTERPRETER + " -q <in >out 2>err";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto read = [&](const char* name) {
        std::ifstream file(folder.path + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::string out = read("out"), err = read("err");
    EXPECT_EQ(err, "\n806 - stack full.\n\n\n806 - stack full.\n\n\n806 - stack full.\n\n");
    EXPECT_TRUE(out.ends_with("\n\nold workspace\nold value\n\n")) << out.substr(out.size() > 200 ? out.size() - 200 : 0);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path)) ++files;
    EXPECT_EQ(files, 5u);  // in, out, err and the two old files
}

}  // namespace
