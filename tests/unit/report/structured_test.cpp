// structured_test.cpp: the structured text of every kind of value reads back
// as the value it was written from.
//
// Each row is a program that leaves a value; the value is written in
// structured form, the text is compiled and run again, and the two values
// must agree field by field: rank, shape, depth, element count, the kind
// flags, and every cell's type, subtype, qualifiers and payload (reals by
// their bits, so that -0 and NaN count).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "context.h"
#include "core/globals.h"
#include "frontend/fill.h"
#include "items.h"
#include "layout.h"
#include "machine/machine.h"
#include "report/exception.h"
#include "report/printer.h"
#include "report/system.h"
#include "storage/references.h"
#include "storage/symtab.h"

namespace {

using valuelayout::layout;
using valuelayout::structured;
using Structured = ContextZeroRuns;

TEST_F(Structured, EveryKindOfValueReadsBack) {
    const char* const programs[] = {
        "5", "-7", "1073741823", "2.5", "1E300", "0.1", "-2.5E-300", "1E20", "T", "(T F T)",
        "0#101", "(0#101 3)",
        "0.0 NEGATIVE", "(1.5 -0.0)",
        "'a'", "'hello'", "'it''s'", "''''", "'''a'''", "(97 34 98) ENASCII", "'line\nbreak'", "'\x04'", "'x\x04y'",
        "(1 2 3)", "(5)", "()", "''", "(1 2.5)", "(1 'ab' 'c')", "(1 (2 3) 4)", "((1 2) (3 (4 5)))",
        "(1 () 2)", "('' 'a')", "(1 2 3 4 5 6)[3 2]", "'abcdef'[3 2]", "(1 (2 3 4 5)[2 2] 6)",
        "3i4", "0i1", "1i0j2", "1i2j3k4", "1i2j3k4l5m6n7o8", "(1 3i4 'x')", "(3i4 1i2j3k4)",
        "#PI", "(#PI 1)", "#3i4",
        "2p1", "d2p90", "r2p1", "dr2p90", "2p1q2r3", "(d2p90 2p1)",
        "1E308 10 MULTIPLY", "1E308 10 MULTIPLY NEGATIVE", "1E308 10 MULTIPLY DUPLICATE SUBTRACT",
        "nan", "(nan inf)", "naninan", "-infi0",
        "3i0", "#3i0", "1j0", "1i0j0k0l0", "2p0", "d2p0", "2p0q0r0s0", "d2p0q45r0", "(3i0 1j0 1)",
        "() [ 0 3 ]", "'' [ 0 2 ]", "'a' [ 1 ]", "(1.5 2.5) [ 2 1 ]",
        "(2p1 r3p0.5)", "(d2p90 dr2p45 d1p33.3)", "(1p2q3 dr1p30q60r90)", "(1p1s2 d1p0q0r0s45)", "(1i1 2i2) POLAR",
        "(`0#01100001` 'b' 1)", "(1 (`0#00100010` 2p1) 'a')",
        // Texts that a string or a vector holds only by codes, depths that a
        // catenation records, whole reals, empty values of depth 0.
        "'I''m' ENCLOSE 'ok' ENCLOSE CATENATE", "(1 2) '''a' ENCLOSE CATENATE", "1 (10) ENASCII CATENATE",
        "(96 48 35 49 96) ENASCII", "(39 39 34 0 10 96 48 35 49 96) ENASCII", "(1 2) (3 4) CATENATE",
        "(39 97) ENASCII ENCLOSE (10 34) ENASCII ENCLOSE CATENATE", "(1.5 2.5) 0.5 ADD", "0 INTERVAL", "#NIL",
    };
    for (const char* program : programs) {
        run(program);
        EXPECT_EQ(sp, bottom) << program << ": " << errors;
        if (sp == bottom) {
            const std::string first = layout(*sp);
            const std::string text = structured(*sp);
            run(text);
            EXPECT_EQ(sp, bottom + 1) << program << " written as [" << text << "]: " << errors;
            if (sp == bottom + 1) {
                EXPECT_EQ(layout(*sp), first) << program << " written as [" << text << "]";
                EXPECT_EQ(structured(*sp), text) << program;
            }
        }
        while (sp > &stack[0][0]) dropreference(sp--);
    }
}

}  // namespace

namespace {

using testitems::A;
using testitems::I;
using testitems::N;
using testitems::vec;

std::string characters(const pointer& v) {
    std::string s;
    for (uint32_t i = 0; i < v.elements; ++i) s += static_cast<char>(v.data_pointer[i].Ascii.character);
    return s;
}

pointer text(const std::string& characters) {
    std::vector<testitems::item> items;
    for (char c : characters) items.push_back(A(static_cast<unsigned char>(c)));
    return vec(items);
}

// Values that no literal makes: texts with the bytes a string cannot hold,
// a vector whose maker recorded no depth, nested one-element texts.
TEST_F(Structured, ValuesBuiltByOperationsReadBack) {
    pointer emptytext = text("");
    emptytext.type_details |= HASASCII;
    pointer nested = vec({I(1), N(emptytext)});
    nested.element.depth = 2;
    pointer onecharacter = vec({I(1), N(text("a"))});
    onecharacter.element.depth = 2;
    const std::vector<std::pair<const char*, pointer>> values = {
        {"a quote mark", text("say \"hi\"")},
        {"a NUL", text(std::string("x\0y", 3))},
        {"a quoted character", text("'\"'")},
        {"a one-character vector", text("a")},
        {"a nested one-character vector", onecharacter},
        {"a newline alone", text("\n")},
        {"a nested empty text", nested},
    };
    for (const auto& [what, built] : values) {
        *++sp = built;
        const std::string first = layout(*sp);
        const std::string written = structured(*sp);
        run(written);
        ASSERT_EQ(sp, bottom + 1) << what << " written as [" << written << "]: " << errors;
        EXPECT_EQ(layout(*sp), first) << what << " written as [" << written << "]";
        while (sp > &stack[0][0]) dropreference(sp--);
    }
}

// A vector whose maker recorded no depth is still written in parentheses,
// so that its elements do not read back as separate values, and with the
// depth it recorded.
TEST_F(Structured, AVectorWithoutDepthReadsBackAsOneVector) {
    *++sp = testitems::integers({1, 2, 3});
    sp->element.depth = 0;
    const std::string written = structured(*sp);
    EXPECT_EQ(written, " ( \"d0\" 1 2 3 )");
    run(written);
    ASSERT_EQ(sp, bottom + 1) << errors;
    EXPECT_EQ(sp->elements, 3u);
    EXPECT_EQ(sp->element.depth, 0);
}

// A text that holds both a newline and a byte a string does not hold as it
// is keeps its bytes, the latter by their codes, as plain characters.
TEST_F(Structured, ATextWithNewlinesAndQuoteMarksKeepsItsBytes) {
    *++sp = text("a\"\nb");
    const std::string written = structured(*sp);
    EXPECT_EQ(written, " 'a\"34\"\nb'");
    run(written);
    ASSERT_EQ(sp, bottom + 1) << errors;
    EXPECT_EQ(characters(*sp), "a\"\nb");
    EXPECT_EQ(sp->data_pointer[1].head.subtype, _GENERIC_);
}

TEST_F(Structured, FunctionsOfEveryHeaderFormReadBack) {
    const char* const programs[] = {
        ": 1 ADD ;",
        "FUNCTION 2 MULTIPLY ;",
        "NILADIC 'it''s' () ;",
        "MONADIC 1 ADD ;",
        "VARS 2 DYADIC @&1 SET @&2 SET &1 &2 SUBTRACT ;",
        "TRIADIC @$a SET @_b SET @.c SET @d SET $a _b .c d ;",
        "ARGS 5 FUNCTION DISCARD ;",
        "VARS 1 ARGS 4 FUNCTION @&1 SET &1 ;",
        "MONADIC MONADIC 2 ADD ; ;",
        "MONADIC %L 1 @%L ;",
        "NILADIC 1 OPERATOR ;",
    };
    for (const char* program : programs) {
        run(program);
        ASSERT_EQ(sp, bottom) << program << ": " << errors;
        ASSERT_EQ(sp->rank, FUNCTION) << program;
        const std::string written = structured(*sp);
        const int arguments = sp->element.function.arguments, locals = sp->element.function.locals;
        run(written);
        ASSERT_EQ(sp, bottom + 1) << program << " written as [" << written << "]: " << errors;
        ASSERT_EQ(sp->rank, FUNCTION) << program << " written as [" << written << "]";
        EXPECT_EQ(sp->element.function.arguments, arguments) << program;
        EXPECT_EQ(sp->element.function.locals, locals) << program;
        EXPECT_EQ(structured(*sp), written) << program;
        while (sp > &stack[0][0]) dropreference(sp--);
    }
}

}  // namespace

namespace {

// The clock and the listing, on the same stack.
TEST_F(Structured, TimeIsAJulianDateOfNow) {
    const double before = wallclock() / 86400.0 + 2440587.5;
    run("TIME");
    const double after = wallclock() / 86400.0 + 2440587.5;
    ASSERT_EQ(sp, bottom) << errors;
    EXPECT_EQ(sp->rank, SCALAR);
    EXPECT_EQ(sp->type_details, uint32_t(ISSCALAR | HASREAL));
    ASSERT_NE(sp->data_pointer, nullptr);
    EXPECT_EQ(sp->data_pointer->head.type, REAL);
    EXPECT_EQ(sp->data_pointer->head.subtype, _JULIANDATE_);
    EXPECT_GE(sp->data_pointer->Real.number, before);
    EXPECT_LE(sp->data_pointer->Real.number, after);
    EXPECT_GT(sp->data_pointer->Real.number, 2460000.0);  // after February 2023
}

TEST_F(Structured, VariablesListsCharacterVectorsEvenOfOneCharacter) {
    run("1 @__ SET 2 @__long SET @__never DISCARD VARIABLES");
    ASSERT_EQ(sp, bottom) << errors;
    EXPECT_EQ(sp->rank, VECTOR);
    EXPECT_EQ(sp->element.depth, 2);
    EXPECT_TRUE(sp->type_details & STRUCTURED);
    ASSERT_EQ(sp->elements, 2u);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < 2; ++i) {
        const pointer& name = *static_cast<const pointer*>(sp->data_pointer[i].Subarray.pointer);
        EXPECT_EQ(name.rank, VECTOR);
        EXPECT_EQ(name.type_details, uint32_t(ISVECTOR | HASASCII));
        names.push_back(characters(name));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"_", "_long"}));
}

}  // namespace
