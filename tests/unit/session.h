// session.h: one interpreter session inside a unit test. Program texts are
// compiled and run one after the other as the main loop does (context 0, its
// stack carried from program to program), with what they print captured.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "context.h"
#include "core/globals.h"
#include "core/tokens.h"
#include "frontend/fill.h"
#include "machine/machine.h"
#include "report/exception.h"
#include "storage/refderef.h"

class Session : public ::testing::Test {
protected:
    pointer area[MAXINSTRUCTIONS];
    pointer* const bottom = &stack[0][1];
    pointer* sp = &stack[0][0];

    static void SetUpTestSuite() {
        setupcontextzero();
        if (!scalaricus) {  // as at start-up: permanent, never given back
            scalaricus = static_cast<data*>(getblock(sizeof(data)));
            makepermanent(scalaricus);
            summation = pointer{};
            summation.rank = SCALAR;
            summation.type_details = ISSCALAR;
            summation.elements = 1;
        }
    }

    void SetUp() override {
        std::memset(area, 0, sizeof area);
        stacktop = stacktops[0];
        endprocess = 0;
        A_Problem = 0;
    }

    void TearDown() override { dropstack(); }

    struct output {
        std::string out, err;
    };

    // A stream that reads text, with what is printed from now on captured;
    // null, with a failure recorded, when there is no stream.
    FILE* opencaptured(const std::string& text) {
        FILE* input = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        if (!input) {
            ADD_FAILURE() << "fmemopen";
            return nullptr;
        }
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        return input;
    }

    // Ends what opencaptured began; returns what was printed.
    output closecaptured(FILE* input) {
        output shown;
        std::fflush(stdout);
        std::fflush(stderr);
        shown.err = testing::internal::GetCapturedStderr();
        shown.out = testing::internal::GetCapturedStdout();
        std::fclose(input);
        return shown;
    }

    // Compiles and runs the programs of text, then releases each; returns what
    // they printed.
    output run(const std::string& text) {
        FILE* input = opencaptured(text);
        if (!input) return output{};
        while (!endprocess) {
            stacktop = stacktops[0];
            int32_t count = fill(area, variables[0], quads[0], input, nullptr, NORMAL);
            // The end of the input ends the session as it ends the main loop.
            if (lastprogram(area, count, input)) {
                endprogram(area);
                break;
            }
            if (count > 0) sp = machine(area, variables[0], bottom, bottom, sp, quads[0], 0);
            endprogram(area);
        }
        endprocess = 0;
        return closecaptured(input);
    }

    void dropstack() {
        while (sp > &stack[0][0]) dropreference(sp--);
    }
};
