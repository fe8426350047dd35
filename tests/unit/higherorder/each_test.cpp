// each_test.cpp: what EACH hands its function. Each element reaches the
// function as the value FIRST makes of it, of its own kind: in an array of
// characters and numbers a number is a number and a character a character.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "session.h"

namespace {

class EachElement : public Session {
protected:
    // What the program leaves on top in its structured text, or its report.
    std::string leftby(const std::string& program) {
        const output shown = run(program);
        dropstack();
        return shown.err.empty() ? shown.out : shown.err;
    }
};

TEST_F(EachElement, IsWhatFirstMakesOfIt) {
    struct {
        const char* argument;
        unsigned elements;
    } arrays[] = {
        {"(65 'a')", 2},
        {"(1 2 'a' 4)", 4},
        {"('x' 2.5 'y' 1i2)", 4},
        {"(1i2j3k4 'q' 3)", 3},
        {"((1 'a') 'b' 7)", 3},
    };
    const char* functions[] = {"DISASSEMBLE", "DUP CATENATE", "ENCLOSE DISASSEMBLE", "1 RESHAPE DISASSEMBLE"};
    for (const auto& array : arrays)
        for (const char* function : functions) {
            std::string rest;
            for (unsigned i = 0; i < array.elements; ++i, rest += " REST") {
                const std::string each = std::string(array.argument) + " MONADIC " + function + " ; EACH" + rest +
                                         " FIRST DISCLOSE DISASSEMBLE .";
                const std::string first =
                    std::string(array.argument) + rest + " FIRST DISCLOSE " + function + " DISASSEMBLE .";
                const std::string byeach = leftby(each);
                EXPECT_EQ(byeach, leftby(first)) << each << "\n" << first;
            }
        }
}

// The instructions that look at a value's kind see the element's own: a
// number is written as digits and added to, a character written as itself.
TEST_F(EachElement, KeepsItsOwnKind) {
    const struct {
        const char* program;
        const char* shown;
    } cases[] = {
        {"(65 'a') MONADIC DUP OUTPUT 1 ADD ; EACH .", "\n 65\na\nException processing:..."},  // 17 for 'a'
        {"(1 2 'a' 4) MONADIC DUP OUTPUT ; EACH DISCARD 0 .", "\n 1\n 2\na\n 4\n\n 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.program).out, c.shown) << c.program;
        dropstack();
    }
}

}  // namespace
