// nested_test.cpp: compiling while a program runs: the program-by-program
// loop that the file readers share, over a stream and over a text; and the
// random decisions of IF.
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "context.h"
#include "core/globals.h"
#include "core/tokens.h"
#include "frontend/fill.h"
#include "machine/levels.h"
#include "machine/machine.h"
#include "machine/nested.h"
#include "report/exception.h"
#include "storage/references.h"

namespace {

class NestedRuns : public ContextZeroRuns {
protected:
    long livebefore = 0;
    bool whole = true;  // what the last reading said of its stream

    void SetUp() override {
        ContextZeroRuns::SetUp();
        livebefore = liveblocks();
    }

    void TearDown() override {
        dropall();
        EXPECT_EQ(depth, 0u) << "levels left open";
        if (livebefore >= 0) {
            EXPECT_EQ(liveblocks(), livebefore) << "blocks leaked or freed twice";
        }
    }

    // Runs the programs of a stream holding text the way READ does: on the
    // frame of a level that stands for the reading instruction's.
    std::string readrest(const char* text) {
        FILE* file = std::tmpfile();
        std::fputs(text, file);
        std::rewind(file);
        level_state* a = openlevel(area, variables[0], bottom, bottom, sp, quads[0], 0, NESTEDRUN);
        testing::internal::CaptureStderr();
        whole = runprograms(a, READAREA, file, nullptr, 0);
        errors = testing::internal::GetCapturedStderr();
        sp = a->sp;
        --depth;
        std::string rest;
        for (int byte; (byte = std::fgetc(file)) != EOF;) rest += static_cast<char>(byte);
        std::fclose(file);
        return rest;
    }

    std::string stackints() const {
        std::string shown;
        for (pointer* cell = bottom; cell <= sp; ++cell)
            shown += (shown.empty() ? "" : " ") + std::to_string(cell->data_pointer->Integer.number);
        return shown;
    }

    // Compiles text and runs it as a nested run.
    void run(const char* text) {
        unsigned char* position = reinterpret_cast<unsigned char*>(const_cast<char*>(text));
        ASSERT_GT(fill(area, variables[0], quads[0], nullptr, &position, NORMAL), 0);
        sp = machine(area, variables[0], bottom, bottom, sp, quads[0], 1);
        releaseprogram(area);
    }
};

TEST_F(NestedRuns, StreamProgramsRunOneAfterAnotherOnTheCallersStack) {
    struct {
        const char* file;
        const char* left;   // the integers on the stack afterwards
        const char* rest;   // what the reading left unread
        bool whole = true;  // false: the text was cut short, its last program not run
    } cases[] = {
        {"1 2 ADD .\n3 MULTIPLY .\n", "9", ""},
        {"1 2 ADD .\n3 MULTIPLY\n", "9", ""},               // the last program without a full stop
        {"1 .\nOFF 2 .\n3 .\n", "1", "3 .\n"},             // a program that begins with OFF ends it
        {"1 . 2 OFF 3 . 4 .\n", "1 2 4", ""},              // OFF further in ends only its program
        {"1 .\n2 BREAK 3 .\n4 .\n", "1 4", ""},            // an abandoned program is not run, nor its rest
        {"1 ADD . 5 .\n", "1 5", ""},                      // a machine check ends only its program
        {"", "", ""},
        {"1 .\n2 ( 3 4", "1", "", false},                  // the end inside a constant, a string, a comment
        {"1 .\n2 'ab", "1", "", false},
        {"1 .\n2 \"ab", "1", "", false},
        {"1 .\nDYADIC 2 3", "1", "", false},               // or a definition
        {"1 .\n2 BREAK ( 3", "1", "", false},              // the rest of an abandoned program, passed over
        {"1 .\nDYADIC BREAK 2", "1", "", false},
        {"1 .\n2 BREAK 3", "1", ""},                       // passed over to a plain end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readrest(c.file), c.rest) << c.file;
        EXPECT_EQ(stackints(), c.left) << c.file;
        EXPECT_EQ(whole, c.whole) << c.file;
        while (sp > &stack[0][0]) dropreference(sp--);
    }
}

TEST_F(NestedRuns, TextProgramsStopAtTheEndOfTheTextsOwnCharacters) {
    unsigned char text[] = "1 . 2 ADD .";  // the caller appends " ." and a NUL
    unsigned char buffer[sizeof text + 2];
    std::memcpy(buffer, text, sizeof text - 1);
    std::memcpy(buffer + sizeof text - 1, " .", 3);
    level_state* a = openlevel(area, variables[0], bottom, bottom, sp, quads[0], 0, NESTEDRUN);
    runprograms(a, EXECUTEAREA, nullptr, buffer, sizeof text - 1);
    sp = a->sp;
    --depth;
    EXPECT_EQ(stackints(), "3");
}

TEST_F(NestedRuns, IfMarksAValueItDecidedByADrawAsProbable) {
    struct {
        const char* program;
        bool probable;
    } cases[] = {
        {"0.5 42 IF .", true},
        {"0.999 42 IF .", true},
        {"NaN 42 IF .", true},
        {"1.0 42 IF .", false},
        {"0.0 42 IF .", false},
        {"1 42 IF .", false},
    };
    for (const auto& c : cases) {
        run(c.program);
        ASSERT_EQ(sp, bottom) << c.program;
        EXPECT_EQ((sp->type_details & ISPROBABLE) != 0, c.probable) << c.program;
        dropreference(sp--);
    }
}

// The caller of a nested run learns from the run itself whether it took its
// error exit; a run refused for want of levels runs nothing and ends the
// whole program (806, a jump), so that RESULT cannot remember the arguments
// it left as the function's result.
TEST_F(NestedRuns, ANestedRunTellsItsCallerWhetherItFailed) {
    struct {
        const char* program;
        bool full;     // every level is taken: the run is refused (806)
        bool failed;
        const char* left;
    } cases[] = {
        {"1 2 ADD .", false, false, "3"},
        {"1 ADD .", false, true, "1"},   // a machine check: the run's error exit
        {"1 2 ADD .", true, true, ""},   // refused, a jump: nothing ran
    };
    for (const auto& c : cases) {
        unsigned char* position = reinterpret_cast<unsigned char*>(const_cast<char*>(c.program));
        ASSERT_GT(fill(area, variables[0], quads[0], nullptr, &position, NORMAL), 0);
        const unsigned alive = depth;
        if (c.full) depth = MAXLEVELS;
        bool failed = !c.failed;
        testing::internal::CaptureStderr();
        {
            bodyruns run;
            if (c.full)  // a run too many is a runaway: the program goes
                EXPECT_THROW(run.run(area, variables[0], bottom, bottom, sp, quads[0], 0, &failed), ErrorJump);
            else
                sp = run.run(area, variables[0], bottom, bottom, sp, quads[0], 0, &failed);
        }
        errors = testing::internal::GetCapturedStderr();
        depth = alive;
        releaseprogram(area);
        if (!c.full) {
            EXPECT_EQ(failed, c.failed) << c.program;
        }
        EXPECT_EQ(stackints(), c.left) << c.program;
        if (c.full) {
            EXPECT_NE(errors.find("806"), std::string::npos) << errors;
        }
        dropall();
    }
}

}  // namespace
