// printer_test.cpp: the display and structured texts of values and code cells,
// and the diagnostic printers.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/diagnostic.h"
#include "core/tokens.h"
#include "report/exception.h"
#include "report/printer.h"
#include "storage/references.h"
#include "values.h"

using testvalues::character;
using testvalues::complexcell;
using testvalues::integer;
using testvalues::quaternioncell;
using testvalues::realcell;

namespace {

// The printer's text, through a memory stream.
std::string print(const std::function<void(FILE*)>& write) {
    // The stream allocates this buffer and lets it grow, and the caller has to release it with
    // free.
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    write(stream);
    // The buffer and its size are certain to be up to date only after a flush or a close, so the
    // text is taken after this.
    std::fclose(stream);
    // The length is given explicitly, so a zero byte in the output would not cut the text short.
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}
// The last argument of disass picks the form: 0 is the display, 1 the structured text. func is the
// nesting level inside function bodies; any level but 0 here also makes the display use the
// source-like forms.
std::string displaytext(const pointer& point, int func = 0) {
    return print([&](FILE* s) { disass(s, "", point, func, 0); });
}
std::string structuredtext(const pointer& point, int func = 0) {
    return print([&](FILE* s) { disass(s, "", point, func, 1); });
}

// Function blocks keep cell descriptors in slots of type data. Copying the bytes reads one back
// without accessing it through a pointer of another type; data must be at least as large as
// pointer.
pointer descriptorof(const data& cell) {
    pointer point;
    std::memcpy(&point, &cell, sizeof point);
    return point;
}

// Builds values by hand in counted blocks and frees every block it made.
class Printer : public ::testing::Test, protected testvalues::recordedblocks {
protected:
    // A test stopped by a jump leaves the mark set, and it would add a newline to the next test's
    // interrupt report.
    void TearDown() override { PrintOut = 0; }

    char* name(const char* text) { return copy(text); }

    // Works on a copy of the cell. The name is written through the Integer member for real cells
    // too, so it relies on both layouts keeping the name at the same place.
    data named(data cell, const char* text) {
        cell.head.subdetail |= NAMED;
        cell.Integer.name_pointer = name(text);
        return cell;
    }

    // A value of the given shape (empty: a scalar) with its flags as the
    // producers set them; depth 1 for arrays, or one more than the deepest
    // nested value.
    pointer value(std::vector<int32_t> shape, std::vector<data> cells) {
        pointer point{};
        point.rank = static_cast<int32_t>(shape.size());
        point.elements = static_cast<uint32_t>(cells.size());
        uint32_t details = testvalues::kindsof(cells);
        int16_t deepest = 0;
        for (const data& cell : cells) {
            // Only nested values add depth. A vector holding 1 and the vector (2 3), whose depth
            // is 1, gets depth 2.
            if (cell.head.type != SUBARRAY) continue;
            const pointer* inner = static_cast<const pointer*>(cell.Subarray.pointer);
            if (inner->element.depth > deepest) deepest = inner->element.depth;
        }
        // A scalar gets no shape block and keeps depth 0.
        if (point.rank == 0) {
            details |= ISSCALAR;
        } else {
            point.shape_pointer = static_cast<data*>(block(shape.size() * sizeof(data)));
            // Cell 0 is the length of a row: the shape {3, 2} means two rows of three elements.
            for (size_t axis = 0; axis < shape.size(); ++axis) point.shape_pointer[axis] = integer(shape[axis]);
            details |= point.rank == 1 ? ISVECTOR : ISARRAY;
            if (cells.size() == 1) details |= ISONEELEMENT;
            point.element.depth = static_cast<int16_t>(deepest + 1);
        }
        // An empty value keeps a null data pointer; its shape block is still there and holds the
        // 0.
        if (cells.empty()) {
            details |= ISEMPTY;
        } else {
            point.data_pointer = static_cast<data*>(block(cells.size() * sizeof(data)));
            // The cells are copied as they are, so a nested value is shared with the original cell
            // and not duplicated.
            std::memcpy(static_cast<void*>(point.data_pointer), cells.data(), cells.size() * sizeof(data));
        }
        point.type_details = details;
        return point;
    }

    pointer scalar(data cell) { return value({}, {cell}); }

    pointer vector(std::vector<data> cells) {
        // Taken before the call, because the vector may already have been moved from when the
        // shape argument is built.
        const int32_t length = static_cast<int32_t>(cells.size());
        return value({length}, std::move(cells));
    }

    // An empty text gives an empty vector of shape 0.
    pointer string(const char* text) {
        std::vector<data> cells;
        for (const char* c = text; *c; ++c) cells.push_back(character(*c));
        return vector(std::move(cells));
    }

    // Both ends are included; with from greater than to there are no cells.
    std::vector<data> integers(int from, int to) {
        std::vector<data> cells;
        for (int n = from; n <= to; ++n) cells.push_back(integer(n));
        return cells;
    }

    // Instruction cells.
    pointer operation(unsigned verb, const char* source, unsigned adverb = 0) {
        pointer cell{};
        cell.rank = OPERATOR;
        cell.type_details = ISOPERATOR;
        // An instruction has no shape, so this field carries its source text. Null means there is
        // no text, and the printer falls back on the name of the verb.
        cell.shape_pointer = source ? reinterpret_cast<data*>(name(source)) : nullptr;
        cell.element.operator_.verb = static_cast<uint16_t>(verb);
        cell.element.operator_.adverb = static_cast<uint16_t>(adverb);
        return cell;
    }

    pointer namecell(int32_t rank, uint32_t details, const char* text, uint16_t kind) {
        pointer cell{};
        cell.rank = rank;
        cell.type_details = details;
        cell.shape_pointer = reinterpret_cast<data*>(name(text));
        // The kind decides the prefix in the structured text: SAIG gives "_x", SAIL "$x", SLIL
        // ".x" and SGIG plain "x".
        cell.element.adverb = kind;
        cell.elements = static_cast<uint32_t>(std::strlen(text));
        return cell;
    }

    // The stored number counts from 0 while the printed one counts from 1, so 0 appears as "&1".
    pointer local(int32_t rank, int32_t stored) {
        pointer cell = scalar(integer(stored));
        cell.rank = rank;
        // Assigned, not added, so the flags of the scalar it was built from are gone and the
        // printer sees a local name.
        cell.type_details = (rank == LOCAL_VARIABLE ? ISVARIABLE : ISADDRESS) | ISLOCAL;
        return cell;
    }

    // A function: the header cell, whose block holds the header copy, the
    // body, the FUNCTIONEND cell and the END cell.
    pointer function(int16_t arguments, uint16_t locals, const char* header, std::vector<pointer> body,
                     uint32_t extra = 0) {
        // The body is passed by value, so the caller's list does not get the closing cell.
        body.push_back(operation(FUNCTIONEND, ";"));
        pointer head{};
        head.rank = FUNCTION;
        head.type_details = ISFUNCTION | extra;
        head.shape_pointer = header ? reinterpret_cast<data*>(name(header)) : nullptr;
        head.element.function.arguments = arguments;
        head.element.function.locals = locals;
        // The header counts the END cell and the copy in the block does not. For a body of two
        // cells, FUNCTIONEND makes three, so the header says 4 and the copy 3.
        head.elements = static_cast<uint32_t>(body.size()) + 1;
        // Two more cells than the body: the header copy in front and the END cell behind.
        data* code = static_cast<data*>(block((body.size() + 2) * sizeof(data)));
        head.data_pointer = code;
        pointer copy = head;
        copy.elements = static_cast<uint32_t>(body.size());
        std::memcpy(static_cast<void*>(&code[0]), &copy, sizeof copy);
        for (size_t i = 0; i < body.size(); ++i) std::memcpy(static_cast<void*>(&code[i + 1]), &body[i], sizeof(pointer));
        return head;  // code[body.size() + 1] stays zero: the END cell
    }

};

// One value with both of its texts; what names the row when a comparison fails.
struct Expected {
    const char* what;
    pointer point;
    std::string display, structured;
};

// The display form is printed first, and it may rewrite cells of a mixed value in place, so the
// structured text is that of the cells after this change.
void expectall(const std::vector<Expected>& table) {
    for (const Expected& row : table) {
        EXPECT_EQ(displaytext(row.point), row.display) << row.what << " (display)";
        EXPECT_EQ(structuredtext(row.point), row.structured) << row.what << " (structured)";
    }
}

}  // namespace

namespace {

// Standard output of fn, read back from a temporary file.
std::string capturestdout(const std::function<void()>& fn) {
    // Flushed before the switch, so that earlier output stays out of the captured text; the flush
    // after fn does the same for the text of fn.
    std::fflush(stdout);
    FILE* sink = std::tmpfile();
    const int saved = dup(STDOUT_FILENO);
    dup2(fileno(sink), STDOUT_FILENO);
    // fn has to catch its own jumps, or standard output would stay redirected.
    fn();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::rewind(sink);
    std::string text;
    for (int c; (c = std::fgetc(sink)) != EOF;) text += static_cast<char>(c);
    std::fclose(sink);
    return text;
}

// Builds the display of an integer vector by hand: a space stands before each number, so 1 to 3
// gives " 1 2 3".
std::string numbers(int from, int to) {
    std::string text;
    for (int n = from; n <= to; ++n) {
        text += ' ';
        text += std::to_string(n);
    }
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Values.

TEST_F(Printer, Scalars) {
    // A fixed selector shows nothing in the display, while the structured form still writes its
    // number.
    data fixed = integer(1, _OPERATION_);
    fixed.head.subdetail = FIXED;
    data handle{};
    handle.File.type = HANDLE;
    handle.File.subtype = _BINARY_;
    handle.File.subdetail = NAMED;
    handle.File.name_pointer = name("data.txt");
    // The display keeps 10 significant digits, so 1073741824.5 loses its fraction, while the
    // structured form has 18 and shows it. Binary integers are written there as 32 binary digits,
    // which makes -1 a row of ones. A name replaces the value in both forms.
    expectall({
        {"integer", scalar(integer(42)), " 42", " 42"},
        {"negative integer", scalar(integer(-7)), " -7", " -7"},
        {"real", scalar(realcell(2.5)), " 2.5", " 2.5"},
        {"a third: 10 and 18 digits", scalar(realcell(1.0 / 3)), " 0.3333333333", " 0.333333333333333315"},
        {"integral real", scalar(realcell(2.0)), " 2", " 2"},
        {"negative zero displays as the integer 0 and is written with its sign", scalar(realcell(-0.0)), " 0", " -0.0"},
        {"large real", scalar(realcell(1e20)), " 1e+20", " 1e+20"},
        {"real past the integer bound", scalar(realcell(1073741824.5)), " 1073741824", " 1073741824.5"},
        {"true", scalar(integer(1, _BOOLEAN_)), " T", " T"},
        {"false", scalar(integer(0, _BOOLEAN_)), " F", " F"},
        {"binary integer", scalar(integer(5, _BINARY_)), " 5", " 0#00000000000000000000000000000101"},
        {"negative binary integer", scalar(integer(-1, _BINARY_)), " -1", " 0#11111111111111111111111111111111"},
        {"character", scalar(character('a')), "a", " 'a'"},
        {"binary character", scalar(character('a', _BINARY_)), "a", " '`0#01100001`'"},
        {"named constant", scalar(named(realcell(3.141592653589793), "#PI")), " #PI", " #PI"},
        {"fixed selector", scalar(fixed), "", " 1"},
        {"file handle: its name, in structured form as a string", scalar(handle), " data.txt", " 'data.txt'"},
    });
}

TEST_F(Printer, Hypercomplex) {
    // An angle of a quarter turn in radians, which the cells flagged _DEG_ must print as 90.
    const double half = 3.141592653589793 / 2;
    data rdeg = complexcell(2, half, _POLAR_, _r_ | _DEG_);
    // The display drops trailing zero parts, down to a plain number. The structured form keeps
    // enough of them to tell the type: a quaternion of 1 is written 1i0j0, with three parts, and
    // the polar octonion with five. Zeros before a nonzero part stay in both forms, as in 1i0j2.
    expectall({
        {"complex", scalar(complexcell(3, 4)), " 3i4", " 3i4"},
        {"complex number", scalar(complexcell(3, 4, _NUMBER_)), " 3i4", " #3i4"},
        {"complex, zero imaginary part", scalar(complexcell(2, 0)), " 2", " 2i0"},
        {"complex, zero real part", scalar(complexcell(0, 1)), " 0i1", " 0i1"},
        {"quaternion: inner zeros written", scalar(quaternioncell(1, 0, 2, 0)), " 1i0j2", " 1i0j2"},
        {"quaternion, real only", scalar(quaternioncell(1, 0, 0, 0)), " 1", " 1i0j0"},
        {"polar in degrees", scalar(complexcell(2, half, _POLAR_, _DEG_)), " d2p90", " d2p90"},
        {"polar in radians", scalar(complexcell(2, half, _POLAR_)), " 2p1.570796327", " 2p1.57079632679489656"},
        {"polar, zero angle", scalar(complexcell(2, 0, _POLAR_, _DEG_)), " 2", " d2p0"},
        {"polar with r", scalar(rdeg), " rd2p90", " dr2p90"},
        {"polar quaternion", scalar(quaternioncell(1, 3.141592653589793, 0, 0, _POLAR_)), " 1p3.141592654",
         " 1p3.14159265358979312q0"},
        {"octonion", scalar(octonioncell({1, 0, 0, 0, 0, 0, 0, 3})), " 1i0j0k0l0m0n0o3", " 1i0j0k0l0m0n0o3"},
        {"polar octonion", scalar(octonioncell({2, 0, 0.5}, _POLAR_)), " 2p0q0.5", " 2p0q0.5r0s0"},
    });
}

TEST_F(Printer, Arrays) {
    // The display breaks lines by the shape, one newline for each axis that is completed: in the
    // shape {2, 1, 2}, two elements finish a row and also the axis of length 1, hence the empty
    // line. The structured form writes all elements in one row and adds the shape only when there
    // is more than one axis.
    expectall({
        {"vector", vector(integers(1, 3)), " 1 2 3", " ( 1 2 3 )"},
        {"one-element vector", vector({integer(5)}), " 5", " ( 5 )"},
        {"booleans", vector({integer(1, _BOOLEAN_), integer(0, _BOOLEAN_), integer(1, _BOOLEAN_)}), " T F T",
         " ( T F T )"},
        {"reals", vector({realcell(2.0), realcell(2.5)}), " 2 2.5", " ( 2.0 2.5 )"},
        {"2 by 3: rows of shape cell 0", value({3, 2}, integers(1, 6)), " 1 2 3\n 4 5 6", " ( 1 2 3 4 5 6 ) [ 3 2 ]"},
        {"2 by 2 by 2: an empty line between planes", value({2, 2, 2}, integers(1, 8)),
         " 1 2\n 3 4\n\n 5 6\n 7 8", " ( 1 2 3 4 5 6 7 8 ) [ 2 2 2 ]"},
        {"an axis of length 1 breaks twice", value({2, 1, 2}, integers(1, 4)), " 1 2\n\n 3 4",
         " ( 1 2 3 4 ) [ 2 1 2 ]"},
        {"rows of one", value({1, 3}, integers(1, 3)), " 1\n 2\n 3", " ( 1 2 3 ) [ 1 3 ]"},
        {"characters", string("hello"), "hello", " 'hello'"},
        {"character matrix", value({3, 2}, {character('a'), character('b'), character('c'), character('d'),
                                            character('e'), character('f')}),
         "abc\ndef", " 'abcdef' [ 3 2 ]"},
        {"a quote is written twice in the structured form", string("it's"), "it's", " 'it''s'"},
    });
}

TEST_F(Printer, MixedAndNestedValues) {
    const pointer pair = vector(integers(2, 3));
    const pointer ab = string("ab");
    const pointer square = value({2, 2}, integers(1, 4));
    const pointer onea = vector({integer(1), character('a')});
    // Neighbouring characters run together in the display, as in "1 ab 2", while the structured
    // form quotes each one in a mixed value. A nested matrix needs its shape in brackets even in
    // the display, where its line breaks alone would not show where it ends.
    expectall({
        {"mixed", vector({integer(1), character('a'), realcell(2.5)}), " 1 a 2.5", " ( 1 'a' 2.5 )"},
        {"a run of characters", vector({integer(1), character('a'), character('b'), integer(2)}), " 1 ab 2",
         " ( 1 'a' 'b' 2 )"},
        {"nested vector", vector({integer(1), nested(pair), integer(4)}), " 1  ( 2 3 )  4", " ( 1 ( 2 3 ) 4 )"},
        {"nested string", vector({integer(1), nested(ab), character('c')}), " 1  ab  c", " ( 1  'ab' 'c' )"},
        {"nested matrix keeps its shape", vector({integer(1), nested(square)}), " 1  ( 1 2\n 3 4 ) [ 2 2 ] ",
         " ( 1 ( 1 2 3 4 ) [ 2 2 ] )"},
        {"nested value ending in a character", vector({nested(onea)}), "  ( 1 a ) ", " (  ( 1 'a' ) )"},
        {"named element", vector({integer(1), named(realcell(3.141592653589793), "#PI")}), " 1 #PI", " ( 1 #PI )"},
    });
}

TEST_F(Printer, EmptyValuesAndValuesWithoutData) {
    pointer empty = value({0}, {});
    EXPECT_EQ(displaytext(empty), ".\n");
    EXPECT_EQ(structuredtext(empty), " ()");
    // Each level indents by three columns, so level 2 puts six spaces before the dot.
    EXPECT_EQ(displaytext(empty, 2), "      .\n");
    pointer nodata = value({3}, integers(1, 3));
    // Only the pointer is cleared, and the value still claims three elements. The printer must
    // test the pointer before it reads cells; the fixture has its own record of the block to free.
    nodata.data_pointer = nullptr;
    EXPECT_EQ(displaytext(nodata), " .");
    EXPECT_EQ(structuredtext(nodata), " #NIL");
    EXPECT_EQ(displaytext(nodata, 1), " #NIL");
    // Both clear the print mark themselves.
    PrintOut = 1;
    (void)displaytext(empty);
    // The calls start with the mark already at 1, so a 0 here can only come from the printing.
    EXPECT_EQ(PrintOut, 0);
    PrintOut = 1;
    (void)displaytext(nodata);
    EXPECT_EQ(PrintOut, 0);
}

TEST_F(Printer, ConditionSuffixesOnlyInSourceLikeForms) {
    pointer yes = scalar(integer(5));
    // Two flags make the suffix: CONDITIONAL says that there is one, and YES chooses IF_YES over
    // IF_NO.
    yes.type_details |= CONDITIONAL | YES;
    pointer no = vector(integers(1, 2));
    no.type_details |= CONDITIONAL;
    pointer matrix = value({3, 2}, integers(1, 6));
    matrix.type_details |= CONDITIONAL;
    EXPECT_EQ(displaytext(yes), " 5");
    EXPECT_EQ(structuredtext(yes), " 5 IF_YES");
    // At level 1 even the display is source-like and shows the suffix that level 0 hides.
    EXPECT_EQ(displaytext(yes, 1), " 5 IF_YES");
    EXPECT_EQ(structuredtext(no), " ( 1 2 ) IF_NO");
    EXPECT_EQ(structuredtext(matrix), " ( 1 2 3 4 5 6 ) [ 3 2 ] IF_NO");
}

// Inside a mixed value the display rewrites integral reals and short
// hypercomplex numbers to the smaller kind; a homogeneous value keeps the
// type its flags promise.
TEST_F(Printer, NormalisationRewritesOnlyMixedCells) {
    // The rewriting may take more than one step: the complex 3i0 becomes the real 3 and then the
    // integer 3, but 2.5i0 stops at the real 2.5. The j part -0.0 compares equal to zero, so that
    // quaternion becomes the complex 1i2; a j part of 1 keeps the last one a quaternion.
    pointer mixed = vector({integer(1), character('a'), realcell(2.0), realcell(2.5), complexcell(3, 0), complexcell(2.5, 0),
                            complexcell(3, 4), quaternioncell(1, 2, -0.0, 0), quaternioncell(1.5, 0, 0, 0),
                            quaternioncell(1, 0, 1, 0)});
    EXPECT_EQ(displaytext(mixed), " 1 a 2 2.5 3 2.5 3i4 1i2 1.5 1i0j1");
    // The cells belong to the printed value itself, so the rewriting is seen here although disass
    // was handed a const reference.
    const data* cells = mixed.data_pointer;
    EXPECT_EQ(cells[2].head.type, INTEGER);
    EXPECT_EQ(cells[2].Integer.number, 2);
    EXPECT_EQ(cells[3].head.type, REAL);
    EXPECT_EQ(cells[4].head.type, INTEGER);
    EXPECT_EQ(cells[4].Integer.number, 3);
    EXPECT_EQ(cells[5].head.type, REAL);
    EXPECT_EQ(cells[5].Real.number, 2.5);
    EXPECT_EQ(cells[6].head.type, COMPLEX);
    EXPECT_EQ(cells[7].head.type, COMPLEX);
    EXPECT_EQ(cells[7].Complex.number.imaginary, 2);
    EXPECT_EQ(cells[7].Complex.name_pointer, nullptr) << "the j part must not survive as a name";
    EXPECT_EQ(cells[8].head.type, REAL);
    EXPECT_EQ(cells[9].head.type, QUATERNION);
    // The text stays the same once the cells are rewritten.
    EXPECT_EQ(displaytext(mixed), " 1 a 2 2.5 3 2.5 3i4 1i2 1.5 1i0j1");

    pointer two = scalar(realcell(2.0));
    EXPECT_EQ(displaytext(two), " 2");
    // The text is " 2" as for an integer, but the cell stays real because it is the only kind in
    // its value.
    EXPECT_EQ(two.data_pointer->head.type, REAL);
    EXPECT_EQ(two.data_pointer->Real.number, 2.0);
    pointer reals = vector({realcell(2.0), realcell(3.0)});
    EXPECT_EQ(displaytext(reals), " 2 3");
    EXPECT_EQ(reals.data_pointer[0].head.type, REAL);
}

TEST_F(Printer, UnknownCellTypes) {
    data odd{};
    odd.head.type = GEOPOSITION;
    pointer mixed = vector({integer(1), odd});
    mixed.type_details |= COMPLEXED;
    EXPECT_EQ(displaytext(mixed), " 1 ???");
    EXPECT_EQ(structuredtext(mixed), " ( 1 ??? )");
}

// ---------------------------------------------------------------------------
// Code cells.

TEST_F(Printer, CodeCells) {
    pointer sum = operation(IF_YES, "SUM IF_YES", REDUCE);
    // In a conditional operation the verb is the condition, so the operation it applies to is kept
    // in elements and its modifier in the adverb. That is how the display gets "ADD REDUCE" ahead
    // of IF_YES.
    sum.elements = ADD;
    sum.type_details |= CONDITIONAL | YES;
    pointer sumbare = sum;
    sumbare.shape_pointer = nullptr;
    // Nothing is saved in elements here, so the display shows the adverb alone: PRINT, then IF_NO.
    pointer printno = operation(IF_NO, "PRINT IF_NO", PRINT);
    pointer afterfunction = operation(IF_YES, "?Y", 0xFFFB);
    afterfunction.type_details = ISFUNCTION;
    pointer label = operation(NOOP, nullptr);
    // A NOOP serves three purposes: with source text it is a comment, with a text in the data
    // pointer a local label, and with neither just NOOP.
    label.data_pointer = reinterpret_cast<data*>(name("%L"));
    // The two forms mark names differently. The display leaves out the prefix of an address, while
    // the structured form writes it after the "@", as in "@$x". A variable or a label starts a new
    // line in the structured form; an address stays on the current one.
    expectall({
        {"instruction", operation(ADD, "+"), " . OPERATOR:\tADD", " +"},
        {"instruction without text", operation(ADD, nullptr), " . OPERATOR:\tADD", " ADD"},
        {"combined reduction", operation(REDUCE, "+ //", ADD), " . OPERATOR:\tADD . OPERATOR:\tREDUCE", " + //"},
        {"conditional operation", sum, " . OPERATOR:\tADD REDUCE . OPERATOR:\tIF_YES", " SUM IF_YES"},
        {"conditional operation without text", sumbare, " . OPERATOR:\tADD REDUCE . OPERATOR:\tIF_YES",
         " ADD REDUCE"},
        {"conditional without a saved modifier", printno, " . OPERATOR:\tPRINT . OPERATOR:\tIF_NO", " PRINT IF_NO"},
        {"modifier of a definition", afterfunction, " . OPERATOR:\tIF_YES", " ?Y"},
        {"CHECK", operation(CHECK, "CHECK"), " . OPERATOR:\tCHECK", " CHECK\n"},
        {"comment", operation(NOOP, "\"hi\""), " . COMMENT:\t\"hi\"\n", " \"hi\"\n"},
        {"NOOP without text", operation(NOOP, nullptr), " . OPERATOR:\tNOOP", " NOOP"},
        {"local label", label, " . LOCAL LABEL:\t%L", "\n  %L"},
        {"name", namecell(VARIABLE, ISVARIABLE | ISOPERATOR, "x", SGIG), " . VARIABLE:\tx", "\nx"},
        {"global name", namecell(VARIABLE, ISVARIABLE, "x", SAIG), " . VARIABLE:\t _x", "\n _x"},
        {"local name", namecell(VARIABLE, ISVARIABLE, "x", SAIL), " . VARIABLE:\t $x", "\n $x"},
        {"scope name", namecell(VARIABLE, ISVARIABLE, "x", SLIL), " . VARIABLE:\t .x", "\n .x"},
        {"unprefixed address", namecell(ADDRESS, ISADDRESS | ISOPERATOR, "x", SGIG), " . OPERATOR ADDRESS:\tx",
         " @x"},
        {"address", namecell(ADDRESS, ISADDRESS, "x", SAIL), " . ADDRESS:\tx", " @$x"},
        {"label", namecell(LABEL, ISADDRESS, "%L", 1), " . LABEL:\t%L", "\n @%L"},
        {"numbered local", local(LOCAL_VARIABLE, 0), " . LOCAL VARIABLE:\tL1", " &1"},
        {"numbered local address", local(LOCAL_ADDRESS, 1), " . LOCAL ADDRESS:\tL2", " @&2"},
        {"unused", namecell(UNUSED, 0, "", 0), " . Unused name!\n", " . Unused name!\n"},
        {"invalid", namecell(INVALID, 0, "", 0), " . Unused symbol!\n", " . Unused symbol!\n"},
    });
    // Indentation inside a body.
    EXPECT_EQ(structuredtext(namecell(VARIABLE, ISVARIABLE, "x", SGIG), 2), "\n      x");
    // A jump ends its line and already writes the indentation of the next, three columns at level
    // 1.
    EXPECT_EQ(structuredtext(operation(JUMP, "JUMP"), 1), " JUMP\n   ");
    EXPECT_EQ(structuredtext(label, 2), "\n     %L");
}

TEST_F(Printer, Functions) {
    // The header text stands on a line of its own, with the body below it, indented and closed by
    // the ";" of the FUNCTIONEND cell.
    const pointer monadic = function(1, 2, "VARS 2 MONADIC", {scalar(integer(1)), operation(ADD, "+")});
    EXPECT_EQ(structuredtext(monadic), "\n VARS 2 MONADIC\n    1 + ;\n");
    EXPECT_EQ(displaytext(monadic), "\n VARS 2 MONADIC\n    1 + ;\n");
    // The header copy in cell 0 counts one cell less and prints the same.
    EXPECT_EQ(structuredtext(descriptorof(monadic.data_pointer[0])), "\n VARS 2 MONADIC\n    1 + ;\n");

    // With -1 arguments the function is written on one line after ":", and the colon appears even
    // when the header has no text.
    EXPECT_EQ(structuredtext(function(-1, 0, ":", {scalar(integer(1)), operation(ADD, "+")})), "\n : 1 + ;\n");
    EXPECT_EQ(structuredtext(function(-1, 0, nullptr, {})), "\n : ;\n");
    // The extra flag adds OPERATOR behind the closing semicolon.
    EXPECT_EQ(structuredtext(function(2, 0, "DYADIC", {operation(ADD, "+")}, ISOPERATOR)),
              "\n DYADIC\n    + ; OPERATOR\n");
    EXPECT_EQ(structuredtext(function(5, 1, "VARS 1 ARGS 5 FUNCTION", {})), "\n VARS 1 ARGS 5 FUNCTION\n    ;\n");
    EXPECT_EQ(structuredtext(function(0, 0, "NILADIC", {})), "\n NILADIC\n    ;\n");
    // The inner function is put into the outer body as a cell that points to its own block. Its
    // header and body are printed three columns further in than those of the outer function.
    const pointer inner = function(0, 0, "NILADIC", {scalar(integer(1))});
    EXPECT_EQ(structuredtext(function(0, 0, "NILADIC", {inner})),
              "\n NILADIC\n   \n    NILADIC\n       1 ;\n    ;\n");
    EXPECT_EQ(structuredtext(function(3, 0, "TRIADIC", {value({2, 2}, integers(1, 4))})),
              "\n TRIADIC\n    ( 1 2 3 4 ) [ 2 2 ] ;\n");
}

// ---------------------------------------------------------------------------
// dump and dumpstack.

TEST_F(Printer, DumpShowsTheDisplayFormWithItsLabel) {
    PrintOut = 0;
    EXPECT_EQ(print([&](FILE* s) { dump(s, "\n\n", vector(integers(1, 3))); }), "\n\n 1 2 3");
    EXPECT_EQ(PrintOut, 0);
    EXPECT_EQ(print([&](FILE* s) { dump(s, "Instruction:\n", operation(ADD, "+")); }),
              "Instruction:\n . OPERATOR:\tADD");
}

TEST_F(Printer, DumpstackWritesEveryCellInStructuredForm) {
    pointer stack[3] = {scalar(integer(1)), string("ab"), vector(integers(1, 2))};
    // The two pointers are the bottom and the top cell, both included. Cells are printed from the
    // bottom up, and a line with a dot closes the list.
    EXPECT_EQ(print([&](FILE* s) { dumpstack(s, stack, stack + 2); }), " 1\n 'ab'\n ( 1 2 )\n.\n");
    EXPECT_EQ(print([&](FILE* s) { dumpstack(s, stack, stack - 1); }), ".\n");
    EXPECT_EQ(PrintOut, 0);
}

// ---------------------------------------------------------------------------
// Long values: every 100th element is a flush point, where a pending user
// interrupt breaks the display off with the print mark still set.

TEST_F(Printer, LongValues) {
    const pointer longvector = vector(integers(0, 249));
    // With no interrupt pending, the flush points leave no trace in the text.
    EXPECT_EQ(displaytext(longvector), numbers(0, 249));

    // The stream is handled by hand here, because the text written before the jump has to be read
    // after dump has been left.
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    bool jumped = false;
    const std::string report = capturestdout([&] {
        // Set directly, without sending a signal; the printing finds it at its first flush point.
        interrupt_pending = SIGINT;
        try {
            dump(stream, "", longvector);
        } catch (const ErrorJump&) {
            jumped = true;
        }
    });
    std::fclose(stream);
    const std::string shown(buffer, size);
    std::free(buffer);
    EXPECT_TRUE(jumped);
    // Elements 0 to 99 are the first hundred, so the break comes after a full hundred and not
    // inside it.
    EXPECT_EQ(shown, numbers(0, 99));
    EXPECT_EQ(PrintOut, 1) << "the level-0 recovery reads the mark";
    // The second leading newline is there because the mark was set when the report was made.
    EXPECT_EQ(report, "\n\n** User interrupt. **\n");
    EXPECT_EQ(interrupt_pending, 0);
    PrintOut = 0;
    A_Problem = 0;
}

// The print mark is cleared when a printing returns and stays set when a jump
// leaves it; a mark set while a jump is already under way (a printing in a
// cleanup) is cleared when that printing returns.
TEST_F(Printer, ThePrintMarkStaysSetOnlyWhenAJumpLeavesThePrinting) {
    PrintOut = 0;
    {
        const printmark marked;
        EXPECT_EQ(PrintOut, 1);
    }
    EXPECT_EQ(PrintOut, 0);

    try {
        const printmark marked;
        // The destructor of the mark runs during the unwinding, and it must leave the 1 in place.
        throw ErrorJump{-1};
    } catch (const ErrorJump&) {
    }
    EXPECT_EQ(PrintOut, 1);
    PrintOut = 0;

    struct cleanup {
        // Here the mark is made and destroyed while an exception is already in flight. Merely
        // asking whether there is one would leave it set, so the destructor must tell a jump that
        // started earlier from one that leaves its own scope.
        ~cleanup() { const printmark marked; }
    };
    try {
        const cleanup printsasitgoes;
        throw ErrorJump{-1};
    } catch (const ErrorJump&) {
    }
    EXPECT_EQ(PrintOut, 0);

    // dumpstack through an interrupt at its first flush point.
    const pointer longvector = vector(integers(0, 249));
    pointer stack[1] = {longvector};
    bool jumped = false;
    (void)capturestdout([&] {
        (void)print([&](FILE* s) {
            interrupt_pending = SIGINT;
            // Caught inside the writing function, so that print can still close its stream and
            // free the buffer. The outer capture keeps the interrupt report out of the test's own
            // output.
            try {
                dumpstack(s, stack, stack);
            } catch (const ErrorJump&) {
                jumped = true;
            }
        });
    });
    EXPECT_TRUE(jumped);
    EXPECT_EQ(PrintOut, 1);
    PrintOut = 0;
    A_Problem = 0;
}

// ---------------------------------------------------------------------------
// The diagnostic printers.

TEST(Diagnostics, InstructionLengths) {
    // Fills the table that the checks read, so it comes first. The lengths need not match the
    // names of the constants: INPUT has five letters, but its entry is 6.
    initinstrlens();
    EXPECT_EQ(Instructionlengths[INPUT], 6);
    EXPECT_EQ(Instructionlengths[SECANS], 4);
    EXPECT_EQ(Instructionlengths[REEVAL], 11);
    EXPECT_EQ(Instructionlengths[SLIL], 1);
    EXPECT_EQ(Instructionlengths[END_OF_TOKENS], 0);
}

TEST(Diagnostics, FlagNames) {
    EXPECT_EQ(capturestdout([] { detail_type("x", 0); }), " x END\n");
    EXPECT_EQ(capturestdout([] { type(ISSCALAR | HASINTEGER); }), "  HASINTEGER ISSCALAR\n");
    // The names come out in a fixed order, whatever the order of the flags in the expression;
    // RIGHTSCALAR prints nothing. CONDITIONAL is followed by YES or, when that flag is missing as
    // in the next check, by NO.
    EXPECT_EQ(capturestdout([] { type(ISOPERATOR | CONDITIONAL | YES | RIGHTSCALAR | ISVARIABLE); }),
              "  ISVARIABLE CONDITIONAL YES ISOPERATOR\n");
    EXPECT_EQ(capturestdout([] { type(CONDITIONAL | GLOBALCHANGE | INOUT); }), "  INOUT GLOBALCHANGE CONDITIONAL NO\n");
}

TEST(Diagnostics, Refr) {
    // A null pointer has no count and gives the marker -777. A new block starts at 1, and a
    // permanent one reports -1.
    EXPECT_EQ(refr(nullptr), -777);
    void* block = getblock(8);
    EXPECT_EQ(refr(block), 1);
    makepermanent(block);
    EXPECT_EQ(refr(block), -1);
    freeblock(block);
}

TEST_F(Printer, At) {
    // A scalar has no shape block, so its shape count is the marker for null.
    pointer five = scalar(integer(5));
    EXPECT_EQ(capturestdout([&] { at(&five); }),
              "  HASINTEGER ISSCALAR\nSCALAR depth 0, elements 1  shape: [ ]\n"
              "refr(data_pointer) 1, refr(shape_pointer) -777\n 5\n\n");
    pointer matrix = value({3, 2}, integers(1, 6));
    EXPECT_EQ(capturestdout([&] { at(&matrix); }),
              "  HASINTEGER ISARRAY\nrank 2 depth 1, elements 6  shape: [ 3 2 ]\n"
              "refr(data_pointer) 1, refr(shape_pointer) 1\n ( 1 2 3 4 5 6 ) [ 3 2 ]\n\n");
    // A cell of zeros has no flags and reads as END. Its missing data is written as #NIL, and the
    // line with the counts gets a further NONE.
    pointer end{};
    EXPECT_EQ(capturestdout([&] { at(&end); }),
              "  END\nSCALAR depth 0, elements 0  shape: [ ]\n"
              "refr(data_pointer) -777, refr(shape_pointer) -777, refr(shape_pointer) NONE\n\n #NIL\n\n");
    // An instruction has no depth of its own. The only nonzero part of its element field is the
    // verb, so the 118 printed as the depth comes from ADD and would change with its number.
    pointer add = operation(ADD, "+");
    EXPECT_EQ(capturestdout([&] { at(&add); }),
              "  ISOPERATOR\nOPERATOR depth 118, elements 0 +\n"
              "refr(data_pointer) -777, refr(shape_pointer) 1\n +\n\n");
    EXPECT_EQ(PrintOut, 0);
}

TEST_F(Printer, ReferencestructWalksNestedAndOctonionBlocks) {
    // The inner descriptor lies in a counted block of its own, so the walk has three blocks to
    // count for it: the descriptor, its shape and its data.
    pointer* inner = static_cast<pointer*>(block(sizeof(pointer)));
    *inner = vector(integers(1, 2));
    data enclosed{};
    enclosed.Subarray.type = SUBARRAY;
    enclosed.Subarray.pointer = inner;
    // An octonion cell also refers to a block, reached through the same pointer member as a nested
    // value.
    data eight = octonioncell({1, 2});
    void* permanent = block(sizeof(octonion));
    makepermanent(permanent);
    data fixed = eight;
    // The same octonion cell again, but pointing to the permanent block, whose count has to stay
    // at -1.
    fixed.Subarray.pointer = permanent;
    pointer* outer = static_cast<pointer*>(block(sizeof(pointer)));
    *outer = vector({enclosed, eight, fixed});
    outer->type_details |= HASOCTONION;

    // This one also counts the block the descriptor itself lies in. Each ordinary block goes from
    // 1 to 2.
    referencestructa(outer);
    EXPECT_EQ(refr(outer), 2);
    EXPECT_EQ(refr(outer->data_pointer), 2);
    EXPECT_EQ(refr(outer->shape_pointer), 2);
    EXPECT_EQ(refr(inner), 2);
    EXPECT_EQ(refr(inner->data_pointer), 2);
    EXPECT_EQ(refr(eight.Subarray.pointer), 2);
    EXPECT_EQ(refr(permanent), -1);

    pointer slot = *outer;  // a stack slot: its own place is no block
    referencestruct(&slot);
    // Unchanged, since the copy refers to the shape and the data but not to the block it was
    // copied from. The data and the nested value go up to 3.
    EXPECT_EQ(refr(outer), 2);
    EXPECT_EQ(refr(outer->data_pointer), 3);
    EXPECT_EQ(refr(inner), 3);
}
