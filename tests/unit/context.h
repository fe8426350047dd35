// context.h: context 0 as start-up leaves it, for the unit tests that compile
// and run programs.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "frontend/fill.h"
#include "machine/machine.h"
#include "report/exception.h"
#include "storage/refderef.h"
#include "storage/symtab.h"

// Sets up context 0 once per process: its global table and scope chain, its
// system variables and the limit of its stack.
inline void setupcontextzero() {
    if (variables[0]) return;
    memory[0] = makehashtab();
    makepermanent(memory[0]);  // held for good: no count reaches it
    variables[0] = makemeaning(memory[0]);
    setupsystemvariables(quads[0]);
    stacktops[0] = &stack[0][MAXSTACK - 1];
}

// Programs compiled and run at context 0, one at a time, on its stack: the
// values they leave stand between bottom and sp, and the fixture drops them.
class ContextZeroRuns : public ::testing::Test {
protected:
    pointer area[MAXINSTRUCTIONS];
    pointer* const bottom = &stack[0][1];
    pointer* sp = &stack[0][0];
    std::string errors;   // what the last program reported and printed

    static void SetUpTestSuite() { setupcontextzero(); }

    void SetUp() override {
        std::memset(area, 0, sizeof area);
        stacktop = stacktops[0];
        endprocess = 0;
    }
    void TearDown() override { dropall(); }

    void dropall() {
        while (sp > &stack[0][0]) dropreference(sp--);
    }

    // Compiles and runs one program on the stack, read from a file as READ
    // and LOAD read it (a text in memory would end at a NUL), at level 1, or
    // at level 0, the recovery point of the jumps.
    void run(const std::string& text, int level = 1) {
        std::string program = text + " .";
        FILE* file = std::tmpfile();
        std::fwrite(program.data(), 1, program.size(), file);
        std::rewind(file);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        if (fill(area, variables[0], quads[0], file, nullptr, NORMAL) > 0)
            sp = machine(area, variables[0], bottom, bottom, sp, quads[0], level);
        releaseprogram(area);
        std::fclose(file);
        errors = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
    }
};
