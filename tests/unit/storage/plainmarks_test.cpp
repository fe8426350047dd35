// plainmarks_test.cpp: which results carry the mark of a block whose cells
// own nothing. Every instruction that makes a value of characters or numbers
// (octonions but) without names marks its data block, so that the copies and
// the last release of that value skip the walk over its cells; a value whose
// cells own something is never marked.
#include <string>

#include <gtest/gtest.h>

#include "session.h"
#include "storage/blocks.h"
#include "storage/references.h"

namespace {

class PlainMarks : public Session {
protected:
    // Runs text and reads the mark of the value it leaves on top.
    bool plainontop(const std::string& text) {
        output shown = run(text + " .\n");
        EXPECT_EQ(shown.err, "") << text;
        EXPECT_EQ(sp, bottom) << text;
        const bool plain = sp == bottom && sp->data_pointer && blockmark(sp->data_pointer) == PLAINBLOCK;
        dropstack();
        return plain;
    }
};

// Each maker of a flat value from operands made by INTERVAL (marked), from
// the compiler's constants (unmarked) and from the values of names.
TEST_F(PlainMarks, EveryMakerOfAFlatValueMarksIt) {
    const char* const programs[] = {
        "5 INTERVAL",
        "(1 2 3) 7 RESHAPE",
        "'abc' 7 RESHAPE",
        "(1.5 2) (2 3) RESHAPE",
        "9 INTERVAL 4 RESHAPE",
        "9 INTERVAL 12 RESHAPE",
        "9 INTERVAL @.v SET .v 9 RESHAPE",
        "9 INTERVAL @.v SET .v 20 RESHAPE",
        "5 4 RESHAPE",
        "(1 2 3) (4 5) CATENATE",
        "'ab' 'cd' CATENATE",
        "1 2 CATENATE",
        "5 INTERVAL 3 INTERVAL CATENATE",
        "(1 2 3 4) (1 0 1 1) COMPRESS",
        "'abcd' (1 0 0 1) COMPRESS",
        "(1 2 3 4 5 6)[3 2] (0 1) COMPRESSLASTAXIS",
        "(1 2 3) (2 0 1) REPLICATE",
        "(1 2 3) REVERSE",
        "(1 2 3 4 5 6)[3 2] RAVEL",
        "(1 2 3 4 5 6)[3 2] SHAPE",
        "(7 8 9) FIRST",
        "(7 8 9) REST",
        "(1 2 3 4 5 6)[3 2] REST",
        "10 10 DEAL",
        "(1 2) ENCLOSE (3 4) ENCLOSE CATENATE ENLIST",
        "(1 2) ENCLOSE DISCLOSE",
        "(1 2 3) (1 2 3) MATCH",
        "(72 105) ENASCII",
        "'Hi' DEASCII",
        "(1 2 3 4) ENCAPSULATE DECAPSULATE",
        "(1 2 3) NEGATIVE",
        "(1 2 3) 1 ADD",
        "(1 2 3) (4 5 6) MULTIPLY",
        "(1 2 3) (3 2 1) LESS",
        "(1 2 3 4 5 6)[3 2] ADD REDUCE",
        "(1 2 3) ADD REDUCE",
        "(1 2 3) MONADIC 1 ADD ; EACH",
    };
    for (const char* program : programs) EXPECT_TRUE(plainontop(program)) << program;
}

// Values whose cells own something are left unmarked.
TEST_F(PlainMarks, CellsThatOwnSomethingAreNeverMarked) {
    const char* const programs[] = {
        "(1 2) ENCLOSE 3 RESHAPE",
        "(1 2 3 4 5 6 7 8) ENCAPSULATE 3 RESHAPE",
        "(1 2) ENCLOSE 5 CATENATE",
        "(1 2 3) MONADIC DUP CATENATE ; EACH",
        "#PI 3 RESHAPE",
        "(1 #PI) 4 RESHAPE",
    };
    for (const char* program : programs) EXPECT_FALSE(plainontop(program)) << program;
}

}  // namespace
