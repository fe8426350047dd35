// Unit tests of the compiler: what `fill` writes for short texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/structures.h"
#include "core/tokens.h"
#include "frontend/fill.h"
#include "frontend/vocabulary.h"
#include "report/exception.h"
#include "storage/references.h"
#include "storage/symtab.h"

namespace {

/*
 * Releasing what the compiler made, exactly once: every text a cell holds,
 * every element block, name, octonion and nested value, and every function
 * block. The sanitizer build then reports any block released twice or lost.
 */

void releasevalue(pointer* value);

// Calls itself through releasevalue for nested values, so the stack grows by one pair of calls for
// each level of nesting. Only what hangs from the cells is given back here; the block that holds
// the cells stays with the caller, which releases it afterwards.
void releasecells(data* cells, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        data& cell = cells[i];
        switch (cell.head.type) {
        // The nested value's own shape and element blocks go first, because the pointer cell being
        // released holds the only way to reach them.
        case SUBARRAY: {
            pointer* nested = static_cast<pointer*>(cell.Subarray.pointer);
            releasevalue(nested);
            releaseblock(cell.Subarray.pointer);
            break;
        }
        // An octonion's parts lie in a block of their own, reached through the cell, and its
        // source name is a second block, so two releases are needed.
        case OCTONION:
            releaseblock(cell.Subarray.pointer);
            releaseblock(cell.Integer.name_pointer);
            break;
        // The four numbers lie inside the cell itself, so there is no block to give back for them.
        case QUATERNION:
            break;
        // The other types keep their number in the cell and at most a name text beside it. A plain
        // literal such as 7 has a null name here, and that null is passed on to releaseblock.
        default:
            releaseblock(cell.Integer.name_pointer);
            break;
        }
    }
}

// Gives back what a value owns but not the pointer cell itself: a top-level value lies inside the
// program area, and a nested one is released by releasecells after this returns. The elements are
// walked before their block goes, since they are read from it.
void releasevalue(pointer* value) {
    // An empty constant such as () has a shape block but a null data_pointer, so there are no
    // cells to walk.
    if (value->data_pointer) releasecells(value->data_pointer, value->elements);
    releaseblock(value->shape_pointer);
    releaseblock(value->data_pointer);
}

// Scope tables outlive the programs that name them (nothing releases the
// table a name cell or a FUNCTIONEND cell holds), so they are kept here.
std::vector<symbols*>* const keptscopes = new std::vector<symbols*>;  // never destroyed

// Walks an area or a body up to its END cell and has no other bound. This is why fill must leave
// an END cell behind even when it refuses a program and returns 0.
void releasecode(pointer* cell) {
    for (; cell->type_details != END; ++cell) {
        // Values use the same union for Processor_Domain, so ConText is read only for the negative
        // ranks, and a FUNCTION header is left out as well. Saving the table keeps it reachable
        // after the cell that named it is gone.
        if (cell->rank < 0 && cell->rank != FUNCTION && cell->Named_Union.ConText)
            keptscopes->push_back(cell->Named_Union.ConText);
        // The rank decides which of the two pointers is an owned block: names own their text in
        // shape_pointer, numbered locals own their element in data_pointer, and functions and
        // values own both.
        switch (cell->rank) {
        // Cell 0 of a body is a copy of its header whose data_pointer leads back to this same
        // block. Starting at body + 1 avoids an endless recursion and a second release. The nested
        // code is released before the block that contains it.
        case FUNCTION: {
            pointer* body = reinterpret_cast<pointer*>(cell->data_pointer);
            releasecode(body + 1);
            releaseblock(cell->shape_pointer);
            releaseblock(cell->data_pointer);
            break;
        }
        // data_pointer is left alone here because it is borrowed: two uses of one global name
        // share the same meaning, and a CHECK cell holds the block of the function around it,
        // which the FUNCTION case releases.
        case OPERATOR:
        case VARIABLE:
        case ADDRESS:
        case LABEL:
            releaseblock(cell->shape_pointer);
            break;
        // A numbered local keeps its index in an element block of its own, so here data_pointer is
        // owned, unlike in the named cells above.
        case LOCAL_VARIABLE:
        case LOCAL_ADDRESS:
            releaseblock(cell->data_pointer);
            break;
        // Whatever rank is left is a value: a scalar, a vector or an array of higher rank.
        default:
            releasevalue(cell);
            break;
        }
    }
}

// The result of one call of fill and the owner of the blocks its cells lead to. Tests read the
// cells freely while the object lives; its destructor gives the blocks back, so no test may
// release them itself or keep a pointer to them longer.
struct compiled {
    // One cell for each instruction fill may write, the END cell included. The cells start out
    // zeroed.
    std::vector<pointer> area = std::vector<pointer>(MAXINSTRUCTIONS);
    // What fill returned: the number of cells with the END cell counted, so "5 ." gives 2 and an
    // empty program 1. A refused or abandoned program gives 0.
    int32_t count = 0;
    size_t used = 0;  // bytes of the text before the position handed back
    std::string out, err;

    // The destructor written below keeps the compiler from supplying a move constructor, so it is
    // asked for by name; the helpers need one to hand back their result by value.
    compiled() = default;
    compiled(compiled&&) = default;
    // A copy would hold the same block pointers, and both destructors would release them.
    compiled(const compiled&) = delete;
    // A moved-from object has an empty vector, and then there is no END cell to stop at; the check
    // leaves the release to the object that took the cells.
    ~compiled() {
        if (!area.empty()) releasecode(area.data());
    }
    // No bounds are checked, so tests whose indexes depend on the length assert the count first.
    pointer& operator[](size_t i) { return area[i]; }
};

// Compiles one program from a text in memory. The text is copied into a local buffer that is gone
// when the result is read, so cells may not point into it: names and source texts have to be
// copies. Without a chain, names stay without a table to be looked up in.
compiled compile(const std::string& text, int flags = NORMAL, symtabs* chain = nullptr) {
    compiled result;
    std::vector<unsigned char> buffer(text.begin(), text.end());
    // fill is given no length; this NUL is what marks the end of the text.
    buffer.push_back(0);
    unsigned char* position = buffer.data();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The position is passed by its address so that fill can move it past what it used. Both
    // output streams are captured around this call alone, which lets tests demand that the
    // compiler prints nothing.
    result.count = fill(result.area.data(), chain, nullptr, nullptr, &position, flags);
    result.out = testing::internal::GetCapturedStdout();
    result.err = testing::internal::GetCapturedStderr();
    // Counts from the start of the buffer and may include the NUL: "1 ADD" has five characters and
    // gives 6, while an abandoned program leaves the position alone and gives 0.
    result.used = static_cast<size_t>(position - buffer.data());
    return result;
}

// The counterpart of compile for a stream. There is no text position, so used stays 0. Calling it
// again on the same stream goes on with the next program, which is how the tests look at the
// characters read ahead.
compiled compilestream(FILE* stream, int flags = NORMAL) {
    compiled result;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    result.count = fill(result.area.data(), nullptr, nullptr, stream, nullptr, flags);
    result.out = testing::internal::GetCapturedStdout();
    result.err = testing::internal::GetCapturedStderr();
    return result;
}

// A scope chain over a fresh global table, kept for the run.
std::vector<symtabs*>* const chains = new std::vector<symtabs*>;
// Returns null when no table can be made, and tests that need names bound skip themselves then.
// The table must outlive the compiled programs, whose cells point at meanings in it.
symtabs* freshchain() {
    symbols* table = makehashtab();
    if (!table) return nullptr;
    chains->push_back(makemeaning(table));
    return chains->back();
}

// Operation, name and header cells keep their source text in shape_pointer, which in a value is
// the shape. The replacement string keeps a null from reaching the std::string constructor and
// shows up readably in a failure.
std::string text(const pointer& cell) {
    return cell.shape_pointer ? reinterpret_cast<const char*>(cell.shape_pointer) : "(none)";
}
uint16_t verb(const pointer& cell) { return cell.element.operator_.verb; }
uint16_t adverb(const pointer& cell) { return cell.element.operator_.adverb; }
// The const of the cell does not extend to the block it points to, so a plain reference comes
// back. The cell must have elements: an empty constant has a null data_pointer.
data& element(const pointer& cell, uint32_t i = 0) { return cell.data_pointer[i]; }
// Index 0 of the result is the copy of the header; the first instruction of the function is at 1.
pointer* body(const pointer& header) { return reinterpret_cast<pointer*>(header.data_pointer); }

// The number of cells up to the end cell, and the kinds written.
void expectoperation(const pointer& cell, uint16_t token, uint16_t modifier, const std::string& source) {
    EXPECT_EQ(cell.rank, OPERATOR);
    // An exact comparison: an operation carrying any further flag, such as CONDITIONAL, fails
    // here, so the tests of conditions check their cells field by field.
    EXPECT_EQ(cell.type_details, uint32_t{ISOPERATOR});
    // The message translates the verb that was found into its name, which says more in a failure
    // than two differing numbers.
    EXPECT_EQ(verb(cell), token) << Instructions[verb(cell)] << " for " << source;
    EXPECT_EQ(adverb(cell), modifier) << source;
    EXPECT_EQ(text(cell), source);
}

/*
 * Number literals.
 */

struct literalcase {
    // One row of a table: the source of a literal and the fields its cell must have. The values
    // are listed in the order payload numbers the parts.
    const char* text;
    uint32_t details;
    uint32_t type;
    uint16_t subtype;
    uint16_t subdetail;
    std::vector<double> values;  // the payload: a number, or the parts
};

// Brings each number type to a double so that one loop can compare them all. Types with a single
// number ignore part; for the others it must stay below 2, 4 or 8, as nothing is checked here.
double payload(const data& cell, size_t part) {
    switch (cell.head.type) {
    case ASCII: return cell.Ascii.character;
    case INTEGER: return cell.Integer.number;
    case REAL: return cell.Real.number;
    case COMPLEX: return part == 0 ? cell.Complex.number.real : cell.Complex.number.imaginary;
    // Relies on the four parts lying one after another as doubles in the order real, i, j, k: part
    // 2 is j, so "1j2" reads as 1, 0, 2, 0.
    case QUATERNION: return (&cell.Quaternion.number.real)[part];
    case OCTONION: return (&static_cast<const octonion*>(cell.Subarray.pointer)->real)[part];
    // NaN equals no expected number, so a cell of an unforeseen type fails the comparison instead
    // of passing by chance.
    default: return NAN;
    }
}

void expectliteral(const pointer& cell, const literalcase& expected) {
    SCOPED_TRACE(expected.text);
    EXPECT_EQ(cell.rank, SCALAR);
    EXPECT_EQ(cell.type_details, expected.details);
    EXPECT_EQ(cell.elements, 1u);
    EXPECT_EQ(cell.element.depth, 0);
    // A fatal failure leaves this helper only, not the test that called it; it is here so that the
    // dereference below cannot hit a null.
    ASSERT_NE(cell.data_pointer, nullptr);
    const data& value = element(cell);
    EXPECT_EQ(value.head.type, expected.type);
    EXPECT_EQ(value.head.subtype, expected.subtype);
    EXPECT_EQ(value.head.subdetail, expected.subdetail);
    for (size_t part = 0; part < expected.values.size(); ++part) {
        double got = payload(value, part), want = expected.values[part];
        // NaN does not compare equal even to itself, so an expected NaN needs its own test.
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got)) << "part " << part;
        } else {
            EXPECT_DOUBLE_EQ(got, want) << "part " << part;
        }
    }
}

// The flags of a scalar literal: the kind of shape together with the kind of element. Each stands
// for the whole of type_details, so an extra flag on the cell makes a comparison fail.
constexpr uint32_t INT = ISSCALAR | HASINTEGER, RL = ISSCALAR | HASREAL, CH = ISSCALAR | HASASCII;
constexpr uint32_t CX = ISSCALAR | HASCOMPLEX, QU = ISSCALAR | HASQUATERNION, OC = ISSCALAR | HASOCTONION;
// Turns degrees into the radians that the cells hold, as in 45 / 180 * PI.
const double PI = 3.141592653589793;

TEST(FillLiterals, EachFormGivesItsCell) {
    // The table sits on the borders between types. 1073741823 is 2^30 - 1 and the last integer;
    // one more gives a real, and so does 2E9, while 1E9 stays an integer. Seven binary digits make
    // a character and twelve an integer, both of value 65. In "d90p45" the leading 90 is a length
    // and stays as it is; the angle 45 is turned into radians.
    const literalcase cases[] = {
        {"1073741823", INT, INTEGER, _NUMBER_, 0, {1073741823}},
        {"-1073741823", INT, INTEGER, _NUMBER_, 0, {-1073741823}},
        {"1073741824", RL, REAL, _NUMBER_, 0, {1073741824.0}},
        {"-1073741824", RL, REAL, _NUMBER_, 0, {-1073741824.0}},
        {"99999999999999999999", RL, REAL, _NUMBER_, 0, {1e20}},
        {"1E9", INT, INTEGER, _NUMBER_, 0, {1000000000}},
        {"1e+5", INT, INTEGER, _NUMBER_, 0, {100000}},
        {"2E9", RL, REAL, _NUMBER_, 0, {2e9}},
        {"15E-1", RL, REAL, _NUMBER_, 0, {1.5}},
        {"\xAF" "5", INT, INTEGER, _NUMBER_, 0, {-5}},
        {"1.5e\xAF" "1", RL, REAL, _NUMBER_, 0, {0.15}},
        {".5", RL, REAL, _NUMBER_, 0, {0.5}},
        {"-.25", RL, REAL, _NUMBER_, 0, {-0.25}},
        {"Inf", RL, REAL, _NUMBER_, 0, {INFINITY}},
        {"-Infinity", RL, REAL, _NUMBER_, 0, {-INFINITY}},
        {"infE5", RL, REAL, _NUMBER_, 0, {INFINITY}},
        {"NaN", RL, REAL, _NUMBER_, 0, {NAN}},
        {"nan", RL, REAL, _NUMBER_, 0, {NAN}},
        {"0#1000001", CH, ASCII, _BINARY_, 0, {65}},
        {"0#000001000001", INT, INTEGER, _BINARY_, 0, {65}},
        {"0#1|1", CH, ASCII, _BINARY_, 0, {5}},
        {"0#11111111111111111111111111111111", INT, INTEGER, _BINARY_, 0, {-1}},
        {"`0#01000010`", CH, ASCII, _BINARY_, 0, {66}},
        {"1i2", CX, COMPLEX, _CARTESIAN_, 0, {1, 2}},
        {"#1i2", CX, COMPLEX, _NUMBER_, 0, {1, 2}},
        {"r1i2", CX, COMPLEX, _CARTESIAN_, _r_, {1, 2}},
        {"#r-1.5i\xAF" "2", CX, COMPLEX, _NUMBER_, _r_, {-1.5, -2}},
        {"Infinityi2", CX, COMPLEX, _CARTESIAN_, 0, {INFINITY, 2}},
        {"1j2", QU, QUATERNION, _CARTESIAN_, 0, {1, 0, 2, 0}},
        {"1i2k4", QU, QUATERNION, _CARTESIAN_, 0, {1, 2, 0, 4}},
        {"1l2", OC, OCTONION, _CARTESIAN_, 0, {1, 0, 0, 0, 2, 0, 0, 0}},
        {"nanl1", OC, OCTONION, _CARTESIAN_, 0, {NAN, 0, 0, 0, 1, 0, 0, 0}},
        {"1i2j3k4l5m6n7o8", OC, OCTONION, _CARTESIAN_, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"1p2", CX, COMPLEX, _POLAR_, 0, {1, 2}},
        {"-1p2", CX, COMPLEX, _POLAR_, 0, {-1, 2}},
        {"d90p45", CX, COMPLEX, _POLAR_, _DEG_, {90, 45 / 180.0 * PI}},
        {"r1p2q3r4", QU, QUATERNION, _POLAR_, _r_, {1, 2, 3, 4}},
        {"dr2q90", QU, QUATERNION, _POLAR_, _DEG_ | _r_, {2, 0, 90 / 180.0 * PI, 0}},
        {"1p2s3", OC, OCTONION, _POLAR_, 0, {1, 2, 0, 0, 3, 0, 0, 0}},
    };
    for (const literalcase& expected : cases) {
        // The blank and the end mark delimit the literal, so the program must come out as exactly
        // two cells, the literal and END.
        compiled program = compile(std::string(expected.text) + " .");
        ASSERT_EQ(program.count, 2) << expected.text;
        expectliteral(program[0], expected);
        EXPECT_EQ(program[1].type_details, uint32_t{END});
    }
}

// An integer of digits alone is compiled by the scanner's loop as it counts
// them; ten digits and more go the way of every literal. Both give one cell:
// the shared, permanent element cell of a small value (the same one for every
// literal of that value), or a fresh block of the same contents.
TEST(FillLiterals, AnIntegerOfDigitsIsTheCellOfTheGeneralWay) {
    // The values 4095 and 4096 stand on both sides of the limit up to which elements are shared.
    const struct {
        const char* digits;
        int32_t value;
        bool shared;
    } cases[] = {
        {"0", 0, true}, {"1", 1, true}, {"7", 7, true}, {"4095", 4095, true},
        {"4096", 4096, false}, {"65536", 65536, false}, {"999999999", 999999999, false},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.digits);
        // Ten leading zeros make the literal at least eleven digits long without changing its
        // value, which forces the general way: 7 becomes 00000000007.
        const std::string longway = std::string(10, '0') + expected.digits;
        compiled program = compile(std::string(expected.digits) + " " + longway + " " + expected.digits);
        ASSERT_EQ(program.count, 4);
        for (int i = 0; i < 3; ++i) {
            expectliteral(program[i], {expected.digits, INT, INTEGER, _NUMBER_, 0, {double(expected.value)}});
            EXPECT_EQ(program[i].shape_pointer, nullptr);
            EXPECT_EQ(element(program[i]).Integer.name_pointer, nullptr);
            // A negative count marks a permanent block. The destructor still passes such a block
            // to releaseblock once for each literal using it, here three times for a small value,
            // so releasing must leave permanent blocks in place.
            EXPECT_EQ(blockcount(program[i].data_pointer) < 0, expected.shared);
        }
        // Compares the raw bytes of the two cells, so fields that have no check of their own must
        // agree too.
        EXPECT_EQ(std::memcmp(&element(program[0]), &element(program[1]), sizeof(data)), 0);
        // Two literals of one spelling, then two of different spellings: for 4095 all three cells
        // point to one block, for 4096 they point to separate ones.
        EXPECT_EQ(program[0].data_pointer == program[2].data_pointer, expected.shared);
        EXPECT_EQ(program[0].data_pointer == program[1].data_pointer, expected.shared);
    }
    // Inside a vector the cell is the vector's own.
    compiled vector = compile("(1 1) .");
    // The elements of a vector are held side by side in one counted block that goes with the
    // vector, so the count is positive although a lone 1 would use the permanent cell.
    ASSERT_EQ(vector.count, 2);
    EXPECT_GT(blockcount(vector[0].data_pointer), 0);
}

// How texts split into literals and other words.
TEST(FillLiterals, LongestMatchSplitsTheText) {
    // A minus sign belongs to the number when a digit follows directly, even straight after
    // another number: "3-5" is 3 and then -5. With a blank after it, it is SUBTRACT.
    compiled minus = compile("3-5 - 5 -NaN .");
    ASSERT_EQ(minus.count, 7);
    EXPECT_EQ(element(minus[0]).Integer.number, 3);
    EXPECT_EQ(element(minus[1]).Integer.number, -5);
    EXPECT_EQ(verb(minus[2]), SUBTRACT);
    EXPECT_EQ(element(minus[3]).Integer.number, 5);
    EXPECT_EQ(verb(minus[4]), SUBTRACT);  // a sign before NaN is a word of its own
    EXPECT_TRUE(std::isnan(element(minus[5]).Real.number));

    compiled reals = compile("1.5.5 1i2i3 .");
    // A literal ends where its form allows no further character. "1.5.5" gives 1.5 and then .5,
    // because a number has one point; "1i2i3" gives 1i2 and leaves i3 as a name.
    ASSERT_EQ(reals.count, 5);
    EXPECT_EQ(element(reals[0]).Real.number, 1.5);
    EXPECT_EQ(element(reals[1]).Real.number, 0.5);
    EXPECT_EQ(element(reals[2]).head.type, uint32_t{COMPLEX});
    EXPECT_EQ(reals[3].rank, VARIABLE);  // "i3" is a name
    EXPECT_EQ(text(reals[3]), "i3");

    // "5." is the literal 5 and the end mark; the rest is the next program.
    compiled stop = compile("5. .5 .");
    EXPECT_EQ(stop.count, 2);
    EXPECT_EQ(stop.used, 2u);
}

TEST(FillLiterals, BinaryWarnings) {
    // The literal has 33 digits, a one and 32 zeros. The first 32 are kept, giving 0x80000000;
    // keeping the last 32 would have given 0.
    compiled long33 = compile("0#1" + std::string(32, '0') + " .");
    EXPECT_NE(long33.err.find("809 - the binary number is too long"), std::string::npos);
    EXPECT_EQ(static_cast<uint32_t>(element(long33[0]).Integer.number), 0x80000000u);

    // Leading zeros do not count towards the limit: of these 40 digits only the 32 ones matter, so
    // there is no warning and the bits read as -1.
    compiled zeros = compile("0#" + std::string(8, '0') + std::string(32, '1') + " .");
    EXPECT_EQ(zeros.err, "");
    EXPECT_EQ(element(zeros[0]).Integer.number, -1);

    // Nine digits for a character: the first eight, 10100000, are kept as 0xA0 and the last 1 is
    // dropped.
    compiled character = compile("`0#101000001` .");
    EXPECT_NE(character.err.find("810 - the binary number representing a character"), std::string::npos);
    EXPECT_EQ(element(character[0]).Ascii.character, 0xA0);
}

/*
 * End marks, blanks, comments and the end of input.
 */

TEST(FillEnds, EndMarksAndWhatTheyTake) {
    // For each text, the number of cells with END counted and the number of bytes taken. Of two
    // newlines after a mark only the first is taken: "1 .\n\n2" uses 4 bytes, like "1 .\n2".
    // ENDPROCESS makes a cell of its own, so the full stop after it is still needed to end that
    // program.
    struct endcase {
        const char* text;
        int32_t cells;
        size_t used;
    } cases[] = {
        {".", 1, 1},
        {"1 2 ADD .", 4, 9},          // the NUL after the mark is left to the text
        {"1 2 ADD . 3", 4, 9},
        {"1 .\n2", 2, 4},             // a newline after the mark belongs to it
        {"1 .\n\n2", 2, 4},
        {"1 END 2", 2, 5},
        {"1 END\n2", 2, 6},
        {"1 ENDx", 2, 5},             // END needs no delimiter: x is pending
        {"ENDPROCESS .", 2, 12},
        {"1\n2 .", 3, 5},             // a newline is a blank in NORMAL mode
    };
    for (const endcase& expected : cases) {
        compiled program = compile(expected.text);
        EXPECT_EQ(program.count, expected.cells) << expected.text;
        EXPECT_EQ(program.used, expected.used) << expected.text;
        EXPECT_EQ(program[program.count - 1].type_details, uint32_t{END});
        // An END cell written for an end mark has verb 0; the one written when the input runs out
        // has ENDPROCESS. A caller can tell the two apart by this alone.
        EXPECT_EQ(verb(program[program.count - 1]), 0) << expected.text;
    }
}

TEST(FillEnds, NewlineByMode) {
    // In this mode the newline ends the program and is used up: 1, 2 and END from four bytes.
    compiled line = compile("1 2\n3 .", END_AT_EOL);
    EXPECT_EQ(line.count, 3);
    EXPECT_EQ(line.used, 4u);
    // The newline after the full stop goes with the mark, so the line yields one program and not a
    // second, empty one.
    compiled marked = compile("1 .\n3 .", END_AT_EOL);
    EXPECT_EQ(marked.count, 2);
    EXPECT_EQ(marked.used, 4u);

    // stepping is a global that the scanner both reads and writes, so its value is put back at the
    // end for the tests that follow.
    unsigned char saved = stepping;
    stepping = 1;
    // With stepping on, a newline writes an ENDPROCESS operation whose source text is the newline
    // itself, and then END, hence three cells.
    compiled stepped = compile("1\n", CONTINUE_AT_EOL);
    ASSERT_EQ(stepped.count, 3);
    expectoperation(stepped[1], ENDPROCESS, 0, "\n");
    // After a full stop the program is already over, and the newline adds no cell.
    compiled stopped = compile("1 .\n", CONTINUE_AT_EOL);
    EXPECT_EQ(stopped.count, 2);
    // RUN at the step prompt switches step output off and still ends the
    // line, so the next line is left for the next reading.
    compiled run = compile("RUN\n2 .", CONTINUE_AT_EOL);
    // RUN itself leaves no cell here, so the END cell stands alone; the four bytes taken are the
    // word and its newline.
    EXPECT_EQ(run.count, 1);
    EXPECT_EQ(run.used, 4u);
    EXPECT_EQ(stepping, 0);
    // Depends on the compilation before it, which has set stepping to 0. The same mode now treats
    // the newline as a blank, and the program goes on to the full stop: 1, 2 and END.
    compiled blank = compile("1\n2 .", CONTINUE_AT_EOL);
    EXPECT_EQ(blank.count, 3);
    stepping = saved;
}

TEST(FillEnds, CommentsKeepTheirText) {
    // A comment becomes a NOOP cell that keeps its text with the quotes and newlines in it. The
    // byte 0xBC closes a comment as the double quote does, so the quote after it opens a new one.
    compiled program = compile("\"one\ntwo\" 1 \"three\xBC\"four\" .");
    ASSERT_EQ(program.count, 5);
    expectoperation(program[0], NOOP, 0, "\"one\ntwo\"");
    expectoperation(program[2], NOOP, 0, "\"three\xBC");
    expectoperation(program[3], NOOP, 0, "\"four\"");
}

TEST(FillEnds, EndOfInput) {
    // A text ends at its NUL: the word before it is still delimited.
    compiled ended = compile("1 ADD");
    ASSERT_EQ(ended.count, 3);
    expectoperation(ended[1], ADD, 0, "ADD");
    EXPECT_EQ(verb(ended[2]), ENDPROCESS);
    // Five characters and the NUL: at the end of a text the position is left behind the NUL.
    EXPECT_EQ(ended.used, 6u);

    compiled empty = compile("");
    // Even an empty text gives one cell, which leaves the count 0 free to mean that a program was
    // not accepted.
    ASSERT_EQ(empty.count, 1);
    EXPECT_EQ(verb(empty[0]), ENDPROCESS);

    // From a stream the end of input ends a keyword as a blank does.
    FILE* stream = std::tmpfile();
    std::fputs("1 ADD", stream);
    // The stream was just written to; it has to be repositioned before it may be read.
    std::rewind(stream);
    compiled cut = compilestream(stream);
    ASSERT_EQ(cut.count, 3);
    expectoperation(cut[1], ADD, 0, "ADD");
    EXPECT_EQ(verb(cut[2]), ENDPROCESS);
    // Reading on at the end of the stream gives the same lone ENDPROCESS cell again, so a caller
    // may ask more than once.
    compiled again = compilestream(stream);
    EXPECT_EQ(again.count, 1);
    EXPECT_EQ(verb(again[0]), ENDPROCESS);
    std::fclose(stream);
}

TEST(FillEnds, EndOfInputFinishesOpenDefinitions) {
    // Two definitions are open when the text ends. Each is closed with its own message, innermost
    // included, and the program is still accepted: 1, the outer header and END.
    compiled program = compile("1 : 2 : 3");
    ASSERT_EQ(program.count, 3);
    EXPECT_EQ(program.err, "\nFUNCTION definition pending, the FUNCTION is forcibly finished.\n"
                           "\nFUNCTION definition pending, the FUNCTION is forcibly finished.\n");
    EXPECT_EQ(verb(program[2]), ENDPROCESS);
    pointer& outer = program[1];
    ASSERT_EQ(outer.rank, FUNCTION);
    // The count of a function takes in the copy of its header and FUNCTIONEND but not the END
    // cell, which stands one place further on, at index 4.
    EXPECT_EQ(outer.elements, 4u);  // header copy, 2, the inner header, FUNCTIONEND
    pointer* code = body(outer);
    EXPECT_EQ(code[2].rank, FUNCTION);
    EXPECT_EQ(verb(code[3]), FUNCTIONEND);
    // No word of the source closed this definition, so its FUNCTIONEND has no text; one that was
    // closed keeps the word or mark that did it.
    EXPECT_EQ(code[3].shape_pointer, nullptr);
    EXPECT_EQ(code[4].type_details, uint32_t{END});
    pointer* inner = body(code[2]);
    EXPECT_EQ(inner[1].rank, SCALAR);
    EXPECT_EQ(verb(inner[2]), FUNCTIONEND);
    EXPECT_EQ(inner[3].type_details, uint32_t{END});

    // The next compilation starts afresh.
    compiled next = compile("; 4 .");
    // The definitions open before are forgotten: a lone semicolon finds nothing to close, is
    // reported, and leaves no cell, while the 4 after it compiles as usual.
    EXPECT_EQ(next.err, "[Morlak] error: No FUNCTION pending!\n");
    EXPECT_EQ(next.count, 2);
}

TEST(FillEnds, AnEndMarkFinishesEveryOpenDefinition) {
    compiled program = compile(": 1 : 2 . 3");
    ASSERT_EQ(program.count, 2);
    // The nine bytes up to the full stop are taken. That single mark closes both definitions as
    // well as the program, and each FUNCTIONEND records it as its source.
    EXPECT_EQ(program.used, 9u);
    pointer* outer = body(program[0]);
    expectoperation(outer[3], FUNCTIONEND, 0, ".");
    expectoperation(body(outer[2])[2], FUNCTIONEND, 0, ".");
}

TEST(FillEnds, AreaLimit) {
    std::string full;
    // Writes one literal fewer than the area has cells, so that the END cell takes the last one
    // and the area is exactly full.
    for (uint32_t i = 0; i + 1 < MAXINSTRUCTIONS; ++i) full += "1 ";
    compiled exact = compile(full + ".");
    EXPECT_EQ(exact.count, MAXINSTRUCTIONS);
    EXPECT_EQ(exact.err, "");
    EXPECT_EQ(exact[MAXINSTRUCTIONS - 1].type_details, uint32_t{END});

    // A program that did not fit is not run: no count, but the area still
    // ends in an end cell after the cells that fitted, for their release.
    compiled over = compile(full + "2 3 .");
    EXPECT_EQ(over.count, 0);
    EXPECT_NE(over.err.find("807 - programme storage full."), std::string::npos);
    // The literals 2 and 3 found no room: the cell before END still holds the last 1 that fitted.
    EXPECT_EQ(element(over[MAXINSTRUCTIONS - 2]).Integer.number, 1);
    EXPECT_EQ(over[MAXINSTRUCTIONS - 1].type_details, uint32_t{END});

    // A body keeps room for its FUNCTIONEND cell and its end cell.
    std::string long_body = ": ";
    // The body has one literal too many. The copy of the header takes cell 0 and FUNCTIONEND needs
    // cell MAXINSTRUCTIONS - 1, which leaves room for MAXINSTRUCTIONS - 2 literals; the last one
    // is dropped and reported. END follows at index MAXINSTRUCTIONS, so a body's block has one
    // cell more than the area.
    for (uint32_t i = 0; i + 1 < MAXINSTRUCTIONS; ++i) long_body += "1 ";
    compiled function = compile(long_body + "; 5 .");
    ASSERT_EQ(function.count, 0);
    EXPECT_NE(function.err.find("807"), std::string::npos);
    EXPECT_EQ(function[0].elements, uint32_t{MAXINSTRUCTIONS});
    pointer* code = body(function[0]);
    EXPECT_EQ(verb(code[MAXINSTRUCTIONS - 1]), FUNCTIONEND);
    EXPECT_EQ(code[MAXINSTRUCTIONS].type_details, uint32_t{END});
    // Scanning goes on after the overflow of the body, and the cells behind it are still written
    // although the program as a whole is refused.
    EXPECT_EQ(element(function[1]).Integer.number, 5);
}

TEST(FillEnds, AProgramPastItsAreaIsReportedOnce) {
    // Counts how often the error was printed. Moving on by one character after a hit keeps find
    // from returning the same place again.
    auto reports = [](const std::string& err) {
        size_t count = 0;
        for (size_t at = 0; (at = err.find("807 - ", at)) != std::string::npos; ++at) ++count;
        return count;
    };
    std::string full;
    for (uint32_t i = 0; i + 1 < MAXINSTRUCTIONS; ++i) full += "1 ";
    std::string beyond;
    for (int i = 0; i < 300; ++i) beyond += "2 + ";
    std::string long_body = ": ";
    for (uint32_t i = 0; i < MAXINSTRUCTIONS + 10; ++i) long_body += "3 ";
    const std::string texts[] = {
        full + beyond + ".",                    // many cells beyond the area
        full + "2 : 3 ; 4 : 5 ; .",             // definitions whose headers find no room
        full + "2 " + long_body + "; .",        // and a body that overflows its own area too
        long_body + "; " + full + ".",          // a body first, then the program
    };
    for (const std::string& text : texts) {
        compiled program = compile(text);
        // The texts overflow the area, a body, or both, in either order. One report for the whole
        // program is expected whatever the number of cells without room, which here goes into the
        // hundreds.
        EXPECT_EQ(reports(program.err), 1u) << program.err.substr(0, 200);
        EXPECT_EQ(program.count, 0);
    }
}

/*
 * Sources: the text position, characters read ahead, and 0xFF.
 */

TEST(FillSources, TheByte0xFFIsAnOrdinaryCharacter) {
    // Held in a signed char this byte would be -1, the same as EOF, and the text would seem to end
    // here. It must come out as a name of one character.
    compiled program = compile("1 \xFF 2 .");
    ASSERT_EQ(program.count, 4);
    EXPECT_EQ(program[1].rank, VARIABLE);
    EXPECT_EQ(text(program[1]), "\xFF");
    EXPECT_EQ(element(program[2]).Integer.number, 2);
}

TEST(FillSources, ProgramsOfOneTextFollowEachOther) {
    std::string source = "1 .x 2 ENDy 3 .";
    // The buffer is managed by hand here because one position has to be carried from call to call;
    // compile starts a new buffer each time.
    std::vector<unsigned char> buffer(source.begin(), source.end());
    buffer.push_back(0);
    unsigned char* position = buffer.data();
    std::vector<pointer> area(MAXINSTRUCTIONS);
    std::vector<std::string> names;
    int guard = 0;
    // The loop ends at the NUL. The guard stops it after nine rounds, so a compiler that fails to
    // move the position gives a failed test and not an endless one.
    while (*position && ++guard < 10) {
        int32_t count = fill(area.data(), nullptr, nullptr, nullptr, &position, NORMAL);
        ASSERT_GT(count, 0);
        // Leaves out the END cell, which is the last one counted and has neither text nor element.
        for (int32_t i = 0; i + 1 < count; ++i)
            names.push_back(area[i].rank == VARIABLE ? text(area[i]) : std::to_string(element(area[i]).Integer.number));
        // This area has no owner to clean up after it, and the next fill writes over the same
        // cells, so their blocks must be given back within each round.
        releasecode(area.data());
    }
    // ".x" is a name of the current scope; END needs no delimiter, so y starts
    // the next program.
    EXPECT_EQ(names, (std::vector<std::string>{"1", "x", "2", "y", "3"}));
}

TEST(FillSources, ASeekableStreamGetsItsCharactersBack) {
    FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    std::fputs("1 END2 .\n", stream);
    std::rewind(stream);
    // To see that END is complete the scanner must look at the 2 behind it. On a stream that can
    // seek, that character goes back into the stream, where the next reader finds it.
    compiled first = compilestream(stream);
    EXPECT_EQ(first.count, 2);
    EXPECT_EQ(std::fgetc(stream), '2');  // the look-ahead is back in the stream
    std::ungetc('2', stream);
    // A text is compiled between the two readings of the stream, to show that what was read ahead
    // from the stream does not turn up in another source.
    compiled other = compile("3 .");
    EXPECT_EQ(element(other[0]).Integer.number, 3);
    compiled second = compilestream(stream);
    ASSERT_EQ(second.count, 2);
    EXPECT_EQ(element(second[0]).Integer.number, 2);
    std::fclose(stream);
}

// A stream is read a line at a time in bulk: a NUL inside a line is a blank
// like any other, and a line far longer than any read buffer is compiled
// whole, with what follows its end mark kept for the next compilation.
TEST(FillSources, AStreamLineIsReadWholeWhateverItHolds) {
    std::string line = "1 2";
    // Appended as a single character, since a NUL inside a string literal would end it; fwrite
    // below is given the length for the same reason.
    line += '\0';
    line += " 3 ADD";
    for (int i = 0; i < 900; ++i) line += " 7";
    line += " . 4 .\n5 .\n";
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    FILE* reader = fdopen(ends[0], "r");
    FILE* writer = fdopen(ends[1], "w");
    std::fwrite(line.data(), 1, line.size(), writer);
    // Closing the writing end before anything is read lets the reader meet the end of input
    // instead of waiting for more. The whole line has to fit in the pipe until then.
    std::fclose(writer);
    compiled first = compilestream(reader);
    // 1, 2, 3 and ADD, then 900 sevens, then END: 4 + 900 + 1 cells, so the last 7 is at index
    // 903.
    ASSERT_EQ(first.count, 905);
    EXPECT_EQ(element(first[2]).Integer.number, 3);
    expectoperation(first[3], ADD, 0, "ADD");
    EXPECT_EQ(element(first[903]).Integer.number, 7);
    // The 4 stands on the line already read in bulk, the 5 on a line of its own, so both what was
    // kept and what is still in the stream are covered.
    for (int expected : {4, 5}) {
        compiled next = compilestream(reader);
        ASSERT_EQ(next.count, 2);
        EXPECT_EQ(element(next[0]).Integer.number, expected);
    }
    std::fclose(reader);
}

TEST(FillSources, APipeKeepsItsCharactersForItself) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    FILE* reader = fdopen(ends[0], "r");
    FILE* writer = fdopen(ends[1], "w");
    std::fputs("1 END2 .\n", writer);
    std::fclose(writer);
    // A pipe cannot take the character after END back by seeking, so it must be remembered for
    // this stream until the stream is compiled again.
    compiled first = compilestream(reader);
    ASSERT_EQ(first.count, 2);
    EXPECT_EQ(element(first[0]).Integer.number, 1);
    // The remembered 2 must not be put in front of an unrelated text: exactly 3 and END are
    // expected.
    compiled other = compile("3 .");
    ASSERT_EQ(other.count, 2);
    EXPECT_EQ(element(other[0]).Integer.number, 3);
    compiled second = compilestream(reader);
    ASSERT_EQ(second.count, 2);
    EXPECT_EQ(element(second[0]).Integer.number, 2);
    std::fclose(reader);
}

// Standard input read from a file: the blank after the end mark stays
// pending for the next compilation, and a reader of the stream (QUOTEDIN)
// starts past it.
TEST(FillSources, StandardInputKeepsTheEndMarksDelimiterForTheNextCompilation) {
    char path[] = "/tmp/quenth-stdin-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char text[] = "1 . xy\n2 .\n";
    ASSERT_EQ(write(fd, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
    close(fd);
    // Keeps the original standard input open under another descriptor, so that it can be put back
    // after stdin has been pointed at the file.
    const int terminal = dup(0);
    ASSERT_NE(std::freopen(path, "r", stdin), nullptr);
    compiled first = compilestream(stdin);
    ASSERT_EQ(first.count, 2);
    EXPECT_EQ(keptbyte(stdin), EOF) << "a seekable stream takes back what lies past the delimiter";
    // Declarators in one declaration are evaluated from left to right, so the three characters are
    // read in order. The first one must be x and not the blank, which has been set aside for the
    // compiler.
    const int x = std::getc(stdin), y = std::getc(stdin), newline = std::getc(stdin);
    compiled second = compilestream(stdin);
    ASSERT_EQ(second.count, 2);
    EXPECT_EQ(element(second[0]).Integer.number, 2);
    // Reads the file to its end so that nothing of it stays in the buffer of stdin; then the saved
    // descriptor is put back, and clearerr removes the end-of-file mark this loop has set.
    while (std::getc(stdin) != EOF) {}
    dup2(terminal, 0);
    close(terminal);
    std::clearerr(stdin);
    std::remove(path);
    // The characters are compared only after standard input has been restored.
    const std::string line{char(x), char(y), char(newline)};
    EXPECT_EQ(line, "xy\n");
}

TEST(FillSources, BreakAbandonsAndLeavesThePosition) {
    // BREAK throws the program away: the count is 0 and the position has not moved, so the whole
    // text still lies ahead of the caller.
    compiled program = compile("1 2 BREAK 3 .");
    EXPECT_EQ(program.count, 0);
    EXPECT_EQ(program.used, 0u);
    // The cells that were complete are followed by an end cell.
    EXPECT_EQ(element(program[1]).Integer.number, 2);
    EXPECT_EQ(program[2].type_details, uint32_t{END});
    EXPECT_EQ(stepping, 0);
}

/*
 * The vocabulary.
 */

// The text a row's spelling stands for, with one blank between its parts.
std::string spelled(const spelling& row) {
    // A row marks the places where the source may vary with two special bytes. They are replaced
    // by one concrete form each, a blank and a vertical bar, so that the row can be compiled as a
    // word.
    std::string text;
    for (const char* part = row.text; *part; ++part)
        text += *part == BLANKRUN ? ' ' : *part == QUOTERUN ? '|' : *part;
    return text;
}

TEST(FillVocabulary, EveryOperationWordCompilesToItsCell) {
    // Runs over the table itself, so a row added to the vocabulary is tested without a change
    // here. A row that a longer or earlier word hides would fail.
    for (size_t i = 0; i < vocabularysize; ++i) {
        const spelling& row = vocabulary[i];
        if (row.kind != wordkind::operation) continue;
        std::string word = spelled(row);
        compiled program = compile(word + " .");
        ASSERT_EQ(program.count, 2) << word;
        expectoperation(program[0], row.token, row.adverb, word);
    }
}

TEST(FillVocabulary, CircularAndPowerWordsCompileToTwoCells) {
    for (size_t i = 0; i < vocabularysize; ++i) {
        const spelling& row = vocabulary[i];
        // These words are short for a constant and an operation: SIN compiles to the number 1 and
        // CIRCULAR, CBRT to the exponent one third and POWER. Both the number and the operation
        // come from the row.
        if (row.kind != wordkind::circularword && row.kind != wordkind::powerword) continue;
        std::string word = row.text;
        compiled program = compile(word + " .");
        ASSERT_EQ(program.count, 3) << word;
        const data& selector = element(program[0]);
        EXPECT_EQ(selector.head.subtype, _OPERATION_) << word;
        // Tells the selector written by the compiler from a number in the source, and differs from
        // the NAMED of a constant such as #SIN.
        EXPECT_EQ(selector.head.subdetail, FIXED) << word;
        if (row.kind == wordkind::circularword) {
            EXPECT_EQ(program[0].type_details, INT);
            EXPECT_EQ(selector.Integer.number, row.argument) << word;
            expectoperation(program[1], CIRCULAR, 0, word);
        } else {
            EXPECT_EQ(program[0].type_details, RL);
            EXPECT_EQ(selector.Real.number, row.exponent) << word;
            expectoperation(program[1], POWER, 0, word);
        }
    }
    compiled cuberoot = compile("CBRT .");
    // The exponent is compared bit by bit, because it has to be the double nearest to one third
    // and a comparison with a tolerance would accept its neighbours.
    uint64_t bits;
    std::memcpy(&bits, &element(cuberoot[0]).Real.number, sizeof bits);
    EXPECT_EQ(bits, 0x3FD5555555555555u);
    compiled sine = compile("SIN ATANH .");
    // Each word takes two cells, so the selector of the second word is at index 2.
    EXPECT_EQ(element(sine[0]).Integer.number, 1);
    EXPECT_EQ(element(sine[2]).Integer.number, -7);
}

// Words split by the delimiter rule and its exceptions.
TEST(FillVocabulary, DelimiterRule) {
    // Signs need nothing after them, so "+5" splits in two, while a word of letters must be
    // delimited: ADD5 is a name and "ADD+" two operations. The letter v counts as a sign, which is
    // why "value" becomes OR and the name alue. Where several words fit the longest wins: "**" is
    // POWER, and SUMROWS is not SUM.
    struct splitcase {
        const char* text;
        std::vector<std::string> cells;  // token names, or "name:" and the name
    } cases[] = {
        {"+5", {"ADD", "5"}},
        {"-x", {"SUBTRACT", "name:x"}},
        {"*2**3", {"MULTIPLY", "2", "POWER", "3"}},
        {"v1", {"OR", "1"}},
        {"value", {"OR", "name:alue"}},
        {"!v1 !~^1 !~v1", {"STRONGOR", "1", "STRONGNAND", "1", "STRONGNOR", "1"}},
        {"|2", {"RESIDUE", "2"}},
        {"^2", {"AND", "2"}},
        {"ADD5", {"name:ADD5"}},
        {"ADD+", {"ADD", "ADD"}},
        {"SUMROWS", {"REDUCELASTAXIS"}},
        {"SUMx", {"name:SUMx"}},
        {"~1", {"name:~1"}},
        {"#PI+", {"#PI", "ADD"}},
        {"#PIx", {"name:#PIx"}},
        {"T F", {"T", "F"}},
        {"Tx", {"name:Tx"}},
        {"x;", {"name:x"}},
        {"/../ /", {"REPLICATE", "DIVIDE"}},
        {"\xB0+ \xB0\xAB/", {"REDUCE"}},
    };
    for (const splitcase& expected : cases) {
        compiled program = compile(std::string(expected.text) + " .");
        std::vector<std::string> cells;
        // Turns each cell but END into a short string, so that a row of the table can be compared
        // in one step and a failure shows the whole split.
        for (int32_t i = 0; i + 1 < program.count; ++i) {
            const pointer& cell = program[i];
            if (cell.rank == OPERATOR) {
                cells.push_back(Instructions[verb(cell)]);
            } else if (cell.rank == VARIABLE) {
                // The prefix keeps a name apart from an operation spelled the same way.
                cells.push_back("name:" + text(cell));
            } else if (element(cell).head.subdetail & NAMED) {
                // A named constant is shown by its spelling: T would otherwise come out as 1 and
                // look like the literal.
                cells.push_back(element(cell).Integer.name_pointer);
            } else {
                cells.push_back(std::to_string(element(cell).Integer.number));
            }
        }
        EXPECT_EQ(cells, expected.cells) << expected.text;
    }
}

TEST(FillVocabulary, MultiPartWords) {
    // Blanks and newlines between the parts may be of any number, and the cell keeps them as
    // written. The parts of EXACTMATCH need none between them.
    compiled program = compile("NEW\nSMALL  CONTEXT FIRST\"|ELEMENT REDUCING REST EXACTMATCH NEW CONTEXT .");
    ASSERT_EQ(program.count, 6);
    expectoperation(program[0], CONTEXT, SMALL, "NEW\nSMALL  CONTEXT");
    expectoperation(program[1], FIRST, FIRST, "FIRST\"|ELEMENT");
    expectoperation(program[2], REST, REDUCE, "REDUCING REST");
    expectoperation(program[3], MATCH, EXACT, "EXACTMATCH");
    expectoperation(program[4], CONTEXT, SMALL, "NEW CONTEXT");

    // A first part alone is no word: here the double quote opens a comment.
    compiled alone = compile("FIRST \"x\" .");
    ASSERT_EQ(alone.count, 3);
    expectoperation(alone[0], FIRST, 0, "FIRST");
    EXPECT_EQ(verb(alone[1]), NOOP);
}

TEST(FillVocabulary, SpecialWords) {
    compiled yield = compile("YIELDTO #NIL .");
    // YIELDTO makes two cells, itself and a RETURN with an empty text, so with #NIL and END the
    // count is 4. #NIL is an empty vector without the element kind that () carries.
    ASSERT_EQ(yield.count, 4);
    expectoperation(yield[0], YIELDTO, 0, "YIELDTO");
    expectoperation(yield[1], RETURN, 0, "");
    EXPECT_EQ(yield[2].rank, VECTOR);
    EXPECT_EQ(yield[2].type_details, uint32_t{ISVECTOR | ISEMPTY});
    EXPECT_EQ(yield[2].shape_pointer[0].Integer.number, 0);
    EXPECT_EQ(yield[2].data_pointer, nullptr);

    unsigned char saved = stepping;
    stepping = 1;
    // While stepping is on, a RUN is obeyed by the scanner and leaves no cell: the two cells are 1
    // and END.
    compiled quiet = compile("RUN 1 .");
    EXPECT_EQ(quiet.count, 2);
    EXPECT_EQ(stepping, 0);
    // stepping is now 0, so the same word compiles to an ordinary operation. The order of these
    // two programs matters.
    compiled run = compile("RUN RUNALL .");
    ASSERT_EQ(run.count, 3);
    expectoperation(run[0], RUN, 0, "RUN");
    expectoperation(run[1], RUN, '[', "RUNALL");
    stepping = saved;
}

// A byte only rows begin with: the longest delimited row wins, and a word
// that no row matches whole is a name.
TEST(FillVocabulary, WhereOnlyRowsBeginTheLongestOrANameWins) {
    compiled program = compile("SIGNUM SIGNX SIGN+ .");
    ASSERT_EQ(program.count, 5);
    expectoperation(program[0], SIGNUM, 0, "SIGNUM");
    EXPECT_EQ(program[1].rank, VARIABLE);
    EXPECT_EQ(text(program[1]), "SIGNX");
    expectoperation(program[2], SIGNUM, 0, "SIGN");
    expectoperation(program[3], ADD, 0, "+");
}

TEST(FillVocabulary, AUserMeaningWinsUnlessBuiltinIsAsked) {
    symtabs* chain = freshchain();
    if (!chain) GTEST_SKIP() << "symbol tables not built";
    // Nothing is run here: compiling the two addresses is enough to give SUM and SIN a meaning in
    // the chain, and the next program finds it there.
    compiled define = compile("@SUM @SIN .", NORMAL, chain);
    compiled program = compile("SUM :: SUM SUM SIN .", NORMAL, chain);
    // The two colons leave no cell; they make the next SUM the built-in one. The last word gives
    // two cells, the selector 1 and then the name SIN, which makes five cells and END.
    ASSERT_EQ(program.count, 6);
    EXPECT_EQ(program[0].rank, VARIABLE);
    EXPECT_EQ(program[0].type_details, uint32_t{ISVARIABLE | ISOPERATOR});
    EXPECT_EQ(text(program[0]), "SUM");
    expectoperation(program[1], REDUCE, ADD, "SUM");
    EXPECT_EQ(program[2].rank, VARIABLE);
    // The selector constant is written in any case.
    EXPECT_EQ(element(program[3]).Integer.number, 1);
    EXPECT_EQ(program[4].rank, VARIABLE);
    // Both uses lead to one shared meaning in the table, which is why releasing a name cell must
    // not release its data_pointer.
    EXPECT_EQ(program[0].data_pointer, program[2].data_pointer);
}

/*
 * Combining and modifiers.
 */

TEST(FillCombining, ReductionsMergeIntoThePreviousOperation) {
    // A reduction makes no cell of its own: it changes the operation before it, whose verb moves
    // into the adverb. Done twice this gives REDUCE in both places, and the source texts are
    // joined with a blank.
    compiled twice = compile("+ // // .");
    ASSERT_EQ(twice.count, 2);
    expectoperation(twice[0], REDUCE, REDUCE, "+ // //");

    // The same merging for a scan and for the last axis. The comment counts as an operation as
    // well: its NOOP cell is the one the last reduction takes.
    compiled forms = compile("* \\\\ \xA9 /-/ \"c\" // .");
    ASSERT_EQ(forms.count, 4);
    expectoperation(forms[0], SCAN, MULTIPLY, "* \\\\");
    expectoperation(forms[1], REDUCELASTAXIS, LOGARITHM, "\xA9 /-/");
    expectoperation(forms[2], REDUCE, NOOP, "\"c\" //");

    // A reduction with nothing before it, or with a constant before it, is reported and dropped.
    // The 5 and END remain, and the program is not refused.
    compiled first = compile("// 5 // OUTERPRODUCT .");
    ASSERT_EQ(first.count, 2);
    EXPECT_EQ(element(first[0]).Integer.number, 5);
    EXPECT_NE(first.err.find("79 - missing scalar function/operator to the left of REDUCE/SCAN"), std::string::npos);
    EXPECT_NE(first.err.find("74 - missing scalar function/operator to the left of OUTERPRODUCT"), std::string::npos);

    // The start of a body is a border: the header before it is no operation to merge with, so the
    // function is left with the copy of its header and FUNCTIONEND.
    compiled body_first = compile(": // ; .");
    EXPECT_NE(body_first.err.find("79 -"), std::string::npos);
    EXPECT_EQ(body_first[0].elements, 2u);
}

TEST(FillCombining, ConditionModifiers) {
    // The condition takes over the cell before it by moving its fields along: SUM was REDUCE with
    // adverb ADD; IF_YES becomes the verb, REDUCE the adverb, and ADD goes to elements. After the
    // constant 5 the condition merely sets CONDITIONAL, without YES for ?N.
    compiled sum = compile("SUM IF_YES 5 ?N .");
    ASSERT_EQ(sum.count, 3);
    EXPECT_EQ(sum.out, "") << "the compiler writes nothing of its own";
    const pointer& cell = sum[0];
    EXPECT_EQ(verb(cell), IF_YES);
    EXPECT_EQ(adverb(cell), REDUCE);
    EXPECT_EQ(cell.elements, uint32_t{ADD});
    EXPECT_EQ(cell.type_details, ISOPERATOR | CONDITIONAL | YES);
    EXPECT_EQ(text(cell), "SUM IF_YES");
    EXPECT_EQ(sum[1].type_details, INT | CONDITIONAL);

    // A function header cannot take the condition into itself, so a cell of rank OPERATOR follows
    // it, marked with ISFUNCTION.
    compiled function = compile(": 1 ; ?Y 2 .");
    ASSERT_EQ(function.count, 4);
    EXPECT_EQ(function[1].rank, OPERATOR);
    EXPECT_EQ(function[1].type_details, uint32_t{ISFUNCTION});
    EXPECT_EQ(verb(function[1]), IF_YES);
    EXPECT_EQ(adverb(function[1]), 0xFFFB);
    EXPECT_EQ(text(function[1]), "?Y");

    // With no instruction before it in the body, the condition gets a cell of its own right after
    // the copy of the header. At the very start of a program, as in the next case, it leaves none.
    compiled header = compile(": IF_YES ; .");
    EXPECT_EQ(verb(body(header[0])[1]), IF_YES);

    compiled nothing = compile("IF_NO 1 .");
    EXPECT_EQ(nothing.count, 2);
}

TEST(FillCombining, MaskModifiers) {
    // The two words make one cell. Its text has a single blank whatever stood between them, unlike
    // other words of several parts, which keep their spacing. The second MASK is not affected.
    compiled reflect = compile("REFLECT\n MASK MASK .");
    ASSERT_EQ(reflect.count, 3);
    EXPECT_EQ(reflect.out, "");
    expectoperation(reflect[0], MASK, REFLECT, "REFLECT MASK");
    expectoperation(reflect[1], MASK, 0, "MASK");

    // The E that shows the word is not MASK is used up together with the modifier, so the scanner
    // goes on at ACH and reads a name.
    compiled wrong = compile("WRAP EACH .");
    EXPECT_NE(wrong.err.find("982 - WRAP/REFLECT modifier available only for MASK."), std::string::npos);
    ASSERT_EQ(wrong.count, 2);
    EXPECT_EQ(text(wrong[0]), "ACH");

    // The full stop right after WRAP is lost, so it ends no program.
    compiled stop = compile("WRAP. 1 .");
    EXPECT_EQ(stop.count, 2);
    EXPECT_EQ(element(stop[0]).Integer.number, 1);
}

/*
 * Function definitions.
 */

TEST(FillDefinitions, HeaderForms) {
    // The argument count is -1 where the word fixes none. Blanks may be missing, as in
    // ARGS12FUNCTION, and are kept as written where they occur; the byte 0xAF is a minus sign and
    // appears as one in the stored text.
    struct headercase {
        const char* text;
        int16_t arguments;
        uint16_t locals;
        const char* source;
    } cases[] = {
        {":", -1, 0, ":"},
        {"FUNCTION", -1, 0, "FUNCTION"},
        {"NEADIC", -1, 0, "NEADIC"},
        {"NILADIC", 0, 0, "NILADIC"},
        {"MONADIC", 1, 0, "MONADIC"},
        {"DYADIC", 2, 0, "DYADIC"},
        {"TRIADIC", 3, 0, "TRIADIC"},
        {"ARGS \xAF" "2 FUNCTION", -2, 0, "ARGS -2 FUNCTION"},
        {"ARGS12FUNCTION", 12, 0, "ARGS12FUNCTION"},
        {"VARS 3 DYADIC", 2, 3, "VARS 3 DYADIC"},
        {"VARS\n1\nNILADIC", 0, 1, "VARS\n1\nNILADIC"},
        {"VARS 2 MONADIC", 1, 2, "VARS 2 MONADIC"},
        {"VARS 4 TRIADIC", 3, 4, "VARS 4 TRIADIC"},
        {"ARGS 5 VARS 6 FUNCTION", 5, 6, "ARGS 5 VARS 6 FUNCTION"},
        {"VARS2ARGS3FUNCTION", 3, 2, "VARS2ARGS3FUNCTION"},
    };
    for (const headercase& expected : cases) {
        compiled program = compile(std::string(expected.text) + " 1 ; .");
        ASSERT_EQ(program.count, 2) << expected.text;
        const pointer& header = program[0];
        EXPECT_EQ(header.rank, FUNCTION);
        EXPECT_EQ(header.element.function.arguments, expected.arguments) << expected.text;
        EXPECT_EQ(header.element.function.locals, expected.locals) << expected.text;
        EXPECT_EQ(text(header), expected.source);
    }
    // Not headers: the words one by one.
    compiled words = compile("VARS 2 FUNCTION ; ARGS 1 NILADIC ; .");
    ASSERT_EQ(words.count, 7);
    expectoperation(words[0], VARIABLES, 0, "VARS");
    EXPECT_EQ(words[2].element.function.arguments, -1);
    EXPECT_EQ(text(words[3]), "ARGS");
    EXPECT_EQ(words[5].element.function.arguments, 0);
}

TEST(FillDefinitions, LayoutOfAFunction) {
    compiled program = compile(": 1 ADD ; .");
    ASSERT_EQ(program.count, 2);
    const pointer& header = program[0];
    EXPECT_EQ(header.type_details, uint32_t{ISFUNCTION});
    // Four cells are counted here: the copy of the header, 1, ADD and FUNCTIONEND. The copy itself
    // says 3, one fewer, since it does not count its own place.
    EXPECT_EQ(header.elements, 4u);
    pointer* code = body(header);
    EXPECT_EQ(code[0].rank, FUNCTION);
    EXPECT_EQ(code[0].elements, 3u);
    // The copy leads back to the block it lies in, so code that follows data_pointer from cell 0
    // would go round in a circle.
    EXPECT_EQ(code[0].data_pointer, header.data_pointer);
    EXPECT_EQ(element(code[1]).Integer.number, 1);
    expectoperation(code[2], ADD, 0, "ADD");
    EXPECT_EQ(verb(code[3]), FUNCTIONEND);
    EXPECT_EQ(text(code[3]), ";");
    EXPECT_EQ(code[4].type_details, uint32_t{END});
}

TEST(FillDefinitions, NestedDefinitionsAndMarkers) {
    compiled program = compile("DYADIC : PRINT ; CHECK FUNCTIONEND CHECK .");
    ASSERT_EQ(program.count, 3);
    const pointer& outer = program[0];
    pointer* code = body(outer);
    ASSERT_EQ(code[1].rank, FUNCTION);
    const pointer& inner = code[1];
    // Markers go to the innermost definition, on its header and its copy.
    EXPECT_EQ(inner.type_details, uint32_t{ISFUNCTION | INOUT});
    EXPECT_EQ(body(inner)[0].type_details, uint32_t{ISFUNCTION | INOUT});
    EXPECT_EQ(outer.type_details, uint32_t{ISFUNCTION});
    // CHECK holds the block of the innermost definition; at top level none.
    EXPECT_EQ(verb(code[2]), CHECK);
    // The pointer is borrowed from the function around it and adds no owner.
    EXPECT_EQ(code[2].data_pointer, outer.data_pointer);
    expectoperation(code[3], FUNCTIONEND, 0, "FUNCTIONEND");
    EXPECT_EQ(verb(program[1]), CHECK);
    EXPECT_EQ(program[1].data_pointer, nullptr);

    // Several markers in one body add up: each sets its flag beside those already there.
    compiled markers = compile(": ROLL WIPE ASSEMBLE ; .");
    EXPECT_EQ(markers[0].type_details, ISFUNCTION | ISPROBABLE | GLOBALCHANGE | GLOBAL);
}

/*
 * Named constants.
 */

TEST(FillConstants, NamedConstants) {
    struct namedcase {
        const char* text;
        uint32_t details;
        uint16_t subtype;
        double value;
    } cases[] = {
        {"#PI", RL, _NUMBER_, 3.141592653589793},
        {"#pi_4", RL, _NUMBER_, 0.7853981633974483},
        {"#2_SQRTpi", RL, _NUMBER_, 1.1283791670955126},
        {"#SQRT3", RL, _NUMBER_, std::sqrt(3.0)},
        {"#1_SQRT2", RL, _NUMBER_, 0.7071067811865476},
        {"#EULER", RL, _NUMBER_, 2.718281828459045},
        {"#LOGe10", RL, _NUMBER_, 2.302585092994046},
        {"#SIN", INT, _OPERATION_, 1},
        {"#ATANH", INT, _OPERATION_, -7},
        {"#END", INT, _OPERATION_, 0},
        {"#SQRTX2p1", INT, _OPERATION_, 4},
        {"T", INT, _BOOLEAN_, 1},
        {"#FALSE", INT, _BOOLEAN_, 0},
    };
    // The spelling is part of the result: the cell keeps it exactly as written, so #pi_4 and #PI
    // are not brought to one case. Selector names such as #SIN give the integer the word SIN would
    // use.
    for (const namedcase& expected : cases) {
        compiled program = compile(std::string(expected.text) + " .");
        ASSERT_EQ(program.count, 2) << expected.text;
        const pointer& cell = program[0];
        EXPECT_EQ(cell.type_details, expected.details) << expected.text;
        const data& value = element(cell);
        EXPECT_EQ(value.head.subtype, expected.subtype) << expected.text;
        EXPECT_EQ(value.head.subdetail, NAMED);
        EXPECT_STREQ(value.Integer.name_pointer, expected.text);
        // The number is read from the field that belongs to the cell's type, since integers and
        // reals share the same storage.
        EXPECT_EQ(value.head.type == REAL ? value.Real.number : value.Integer.number, expected.value);
    }
    compiled two = compile("#E #E .");
    // Two uses of one constant have separate copies of the name, so each cell can release its own.
    EXPECT_NE(element(two[0]).Integer.name_pointer, element(two[1]).Integer.name_pointer);
}

/*
 * Vector constants, strings and shapes.
 */

TEST(FillConstants, VectorsAndStrings) {
    // How many elements there are decides the kind of value only for strings: 'a' is a scalar,
    // while (5) stays a vector of one element. Both empty forms remember whether they were written
    // as numbers or as characters.
    compiled program = compile("() (5) 'a' '' 'it''s' (1 2.5) .");
    ASSERT_EQ(program.count, 7);
    const pointer& empty = program[0];
    EXPECT_EQ(empty.rank, VECTOR);
    EXPECT_EQ(empty.type_details, uint32_t{ISVECTOR | ISEMPTY | HASINTEGER});
    EXPECT_EQ(empty.shape_pointer[0].Integer.number, 0);
    EXPECT_EQ(empty.data_pointer, nullptr);
    EXPECT_EQ(empty.element.depth, 1);

    EXPECT_EQ(program[1].type_details, uint32_t{ISVECTOR | ISONEELEMENT | HASINTEGER});
    EXPECT_EQ(program[1].Named_Union.Processor_Domain[1], 0u);

    const pointer& character = program[2];
    EXPECT_EQ(character.rank, SCALAR);
    EXPECT_EQ(character.type_details, CH);
    EXPECT_EQ(character.shape_pointer, nullptr);
    EXPECT_EQ(element(character).Ascii.character, 'a');
    EXPECT_EQ(element(character).head.subtype, _GENERIC_);

    EXPECT_EQ(program[3].type_details, uint32_t{ISVECTOR | ISEMPTY | HASASCII});
    const pointer& its = program[4];
    ASSERT_EQ(its.elements, 4u);
    EXPECT_EQ(its.shape_pointer[0].Integer.number, 4);
    // Holds the last index, not the length: 3 for four elements and, above, 0 for one.
    EXPECT_EQ(its.Named_Union.Processor_Domain[1], 3u);
    std::string letters;
    for (uint32_t i = 0; i < 4; ++i) letters += static_cast<char>(element(its, i).Ascii.character);
    EXPECT_EQ(letters, "it's");

    const pointer& mixed = program[5];
    // COMPLEXED is set because the elements are of more than one type.
    EXPECT_EQ(mixed.type_details, uint32_t{ISVECTOR | HASINTEGER | HASREAL | COMPLEXED});
    EXPECT_EQ(element(mixed, 1).Real.number, 2.5);
}

TEST(FillConstants, NestingAndDepth) {
    // A string of two characters inside a vector becomes a nested value, one of a single character
    // an element. In the row of quotes, four of them are the character ' and the rest is a blank,
    // which makes five elements.
    compiled program = compile("(1 (2 3) 4) (1 'ab' 'c' ''''' ') (1 (2 (3)) 4) .");
    ASSERT_EQ(program.count, 4);
    const pointer& nested = program[0];
    EXPECT_EQ(nested.elements, 3u);
    EXPECT_EQ(nested.type_details, uint32_t{ISVECTOR | HASINTEGER | STRUCTURED | ISSTRUCTURE});
    EXPECT_EQ(nested.element.depth, 2);
    ASSERT_EQ(element(nested, 1).head.type, uint32_t{SUBARRAY});
    pointer* inner = static_cast<pointer*>(element(nested, 1).Subarray.pointer);
    EXPECT_EQ(inner->elements, 2u);
    EXPECT_EQ(element(*inner, 1).Integer.number, 3);

    const pointer& strings = program[1];
    ASSERT_EQ(strings.elements, 5u);
    EXPECT_EQ(element(strings, 1).head.type, uint32_t{SUBARRAY});
    EXPECT_EQ(element(strings, 2).Ascii.character, 'c');
    EXPECT_EQ(element(strings, 3).Ascii.character, '\'');
    EXPECT_EQ(element(strings, 4).Ascii.character, ' ');
    EXPECT_EQ(strings.type_details & COMPLEXED, uint32_t{COMPLEXED});

    // Each level's depth is one more than its deepest nested value.
    const pointer& deep = program[2];
    // Counted from the inside: (3) has depth 1, (2 (3)) depth 2 and the whole constant 3. The
    // plain numbers beside them add nothing.
    EXPECT_EQ(deep.element.depth, 3);
    pointer* middle = static_cast<pointer*>(element(deep, 1).Subarray.pointer);
    EXPECT_EQ(middle->element.depth, 2);
}

TEST(FillConstants, ElementsInsideVectors) {
    compiled program = compile("(0#101 T #PI 1i2 1p2 dr2p90q0r45 r1p1s2 `0#01100001`) .");
    ASSERT_EQ(program.count, 2);
    EXPECT_EQ(program.out, "");  // the scanner writes nothing
    const pointer& vector = program[0];
    ASSERT_EQ(vector.elements, 8u);
    EXPECT_EQ(vector.type_details, uint32_t{ISVECTOR | HASASCII | HASINTEGER | HASREAL | HASCOMPLEX | HASQUATERNION |
                                            HASOCTONION | COMPLEXED});
    // A binary number is an integer inside a vector, whatever its length.
    EXPECT_EQ(element(vector, 0).head.type, uint32_t{INTEGER});
    EXPECT_EQ(element(vector, 0).head.subtype, _BINARY_);
    EXPECT_EQ(element(vector, 0).Integer.number, 5);
    EXPECT_STREQ(element(vector, 1).Integer.name_pointer, "T");
    EXPECT_STREQ(element(vector, 2).Integer.name_pointer, "#PI");
    EXPECT_EQ(element(vector, 3).head.type, uint32_t{COMPLEX});
    // The polar forms make the cells they make alone.
    const data& complex = element(vector, 4);
    EXPECT_EQ(complex.head.type, uint32_t{COMPLEX});
    EXPECT_EQ(complex.head.subtype, _POLAR_);
    EXPECT_EQ(complex.head.subdetail, 0);
    EXPECT_EQ(complex.Complex.number.real, 1.0);
    EXPECT_EQ(complex.Complex.number.imaginary, 2.0);
    const data& quaternion = element(vector, 5);
    EXPECT_EQ(quaternion.head.type, uint32_t{QUATERNION});
    EXPECT_EQ(quaternion.head.subtype, _POLAR_);
    EXPECT_EQ(quaternion.head.subdetail, _DEG_ | _r_);
    EXPECT_EQ(quaternion.Quaternion.number.real, 2.0);
    // The first part of a polar quaternion is a length and is not converted; the three angles
    // after it are turned from degrees to radians one by one.
    EXPECT_EQ(quaternion.Quaternion.number.i, 90 / 180.0 * 3.141592653589793);
    EXPECT_EQ(quaternion.Quaternion.number.j, 0.0);
    EXPECT_EQ(quaternion.Quaternion.number.k, 45 / 180.0 * 3.141592653589793);
    const data& octonion = element(vector, 6);
    EXPECT_EQ(octonion.head.type, uint32_t{OCTONION});
    EXPECT_EQ(octonion.head.subtype, _POLAR_);
    EXPECT_EQ(octonion.head.subdetail, _r_);
    ASSERT_NE(octonion.Subarray.pointer, nullptr);
    // The local variable octonion hides the type of the same name, so the type has to be taken
    // from the global scope.
    const auto* angles = static_cast<const ::octonion*>(octonion.Subarray.pointer);
    EXPECT_EQ(angles->i, 1.0);
    EXPECT_EQ(angles->l, 2.0);
    // A binary character is a character.
    EXPECT_EQ(element(vector, 7).head.type, uint32_t{ASCII});
    EXPECT_EQ(element(vector, 7).head.subtype, _BINARY_);
    EXPECT_EQ(element(vector, 7).Ascii.character, 'a');
}

// A byte that no form of a vector or of its shape takes would leave another
// constant than the one written: the program is refused whole and nothing
// is written on standard output.
TEST(FillConstants, AByteNoElementTakesRefusesTheProgram) {
    // The texts place the offending byte at each level: in a vector, in a vector inside it, in a
    // shape, and in the shape of a nested vector.
    for (const char* text : {"(1 ADD 2) .", "(1 x 2) .", "(#1_SQRT2) .", "(1 \"c\" 2) .", "(1 (2 y) 3) .",
                             "(1 p) .", "('a' [1]) .", "(1 2)[2 x] .", "(1 2)[2.5] .", "((1 2)[2 z] 3) ."}) {
        compiled program = compile(text);
        EXPECT_EQ(program.count, 0) << text;
        EXPECT_EQ(program.out, "") << text;
        EXPECT_NE(program.err.find("12 - invalid constant."), std::string::npos) << text;
        // The area is left with END in its first cell, so nothing is reachable from it: the parts
        // built before the bad byte must have been given back by the compiler itself.
        EXPECT_EQ(program[0].type_details, uint32_t{END}) << text;
    }
}

// Every byte inside a string, a name, an address, a comment and a vector, and
// between REFLECT and MASK: the compiler writes nothing on standard output.
// A byte that the state at hand takes no rule for refuses the program with
// 12: NUL and '"' in a string, '"', '(', ')' and '|' in a name; the others
// are held, end the form, or go on as their state says.
TEST(FillRefusals, NoByteReachesStandardOutput) {
    // The surroundings in which each byte is tried. Where known is false the set of refusing bytes
    // is not given, and only the silence on standard output is checked.
    struct state {
        const char* before;
        const char* after;
        bool known;             // whether the bytes that refuse are listed
        // Built with an explicit length where it holds a NUL, which would otherwise cut it short.
        std::string refused;
    };
    const state states[] = {
        {"'x", "y' .", true, std::string("\"\0", 2)},
        {"ab", "cd .", true, "\"()|"},
        {"@ab", "cd .", true, "\"()|"},
        {"\"x", "\" .", true, ""},
        {"(1 ", " 2) .", false, ""},  // most bytes begin no element
        {"REFLECT", "MASK .", false, ""},
    };
    for (const state& at : states) {
        // The counter is an int, as a byte would wrap round after 255 and the loop would not end.
        for (int byte = 0; byte < 256; ++byte) {
            const std::string text = at.before + std::string(1, static_cast<char>(byte)) + at.after;
            compiled program = compile(text);
            EXPECT_EQ(program.out, "") << at.before << " byte " << byte;
            if (!at.known) continue;
            const bool refused = at.refused.find(static_cast<char>(byte)) != std::string::npos;
            // Checked in both directions: a listed byte must refuse the program with error 12, and
            // an unlisted one must do neither.
            EXPECT_EQ(program.count == 0, refused) << at.before << " byte " << byte;
            EXPECT_EQ(program.err.find("12 - invalid constant.") != std::string::npos, refused)
                << at.before << " byte " << byte;
        }
    }
    // Blanks and newlines wait for MASK; the string keeps every byte it takes.
    for (const char* blank : {"REFLECT MASK .", "REFLECT\n\nMASK ."}) {
        compiled mask = compile(blank);
        ASSERT_EQ(mask.count, 2) << blank;
        expectoperation(mask[0], MASK, REFLECT, "REFLECT MASK");
    }
    compiled string = compile("'\x01\xFF`' .");
    ASSERT_EQ(string.count, 2);
    EXPECT_EQ(string[0].elements, 3u);
    // The element holds 255 and not -1, so characters are stored without a sign.
    EXPECT_EQ(element(string[0], 1).Ascii.character, 0xFF);
}

TEST(FillConstants, LongVectorConstant) {
    std::string text = "(";
    // The last element is 199999 % 1000 = 999, which proves that the end of the constant arrived
    // as well. However long it is, the vector takes one cell of the area.
    for (int i = 0; i < 200000; ++i) text += std::to_string(i % 1000) + " ";
    compiled program = compile(text + ") .");
    ASSERT_EQ(program.count, 2);
    EXPECT_EQ(program[0].elements, 200000u);
    EXPECT_EQ(element(program[0], 199999).Integer.number, 999);
}

// A constant nests as deep as a value's depth field counts, and no deeper.
TEST(FillConstants, TooDeepNestingIsRefused) {
    // The innermost () has depth 1 and each pair around it adds one, so 32767 pairs reach the
    // largest signed 16-bit number. Releasing this value recurses through releasevalue once for
    // each level.
    compiled deepest = compile(std::string(32767, '(') + std::string(32767, ')') + " .");
    EXPECT_EQ(deepest.count, 2);
    EXPECT_EQ(deepest[0].element.depth, 32767);

    // One pair more would overflow the field. The constant is refused as a whole, with END in the
    // first cell, and is not cut down to the depth that fits.
    compiled deeper = compile(std::string(32768, '(') + std::string(32768, ')') + " .");
    EXPECT_EQ(deeper.count, 0);
    EXPECT_NE(deeper.err.find("807 - programme storage full."), std::string::npos);
    EXPECT_EQ(deeper[0].type_details, uint32_t{END});
}

TEST(FillConstants, Shapes) {
    // The number of entries in the brackets becomes the rank. A blank may stand before the
    // bracket, a shape inside a vector belongs to the nested value alone, and empty brackets leave
    // the vector as it was.
    compiled program = compile("(1 2 3 4 5 6)[2 3] 'abcdef' [3 2] (1 (2 3 4 5)[2 2] 6) (7 8)[] .");
    ASSERT_EQ(program.count, 5);
    const pointer& matrix = program[0];
    EXPECT_EQ(matrix.rank, 2);
    EXPECT_EQ(matrix.shape_pointer[0].Integer.number, 2);
    EXPECT_EQ(matrix.shape_pointer[1].Integer.number, 3);
    EXPECT_EQ(matrix.elements, 6u);
    EXPECT_EQ(program[1].rank, 2);
    EXPECT_EQ(program[1].shape_pointer[0].Integer.number, 3);
    const pointer& outer = program[2];
    ASSERT_EQ(outer.elements, 3u);
    EXPECT_EQ(static_cast<pointer*>(element(outer, 1).Subarray.pointer)->rank, 2);
    EXPECT_EQ(element(outer, 2).Integer.number, 6);
    EXPECT_EQ(program[3].rank, VECTOR);
    EXPECT_EQ(program[3].elements, 2u);
}

TEST(FillConstants, ARefusedShapeLeavesThePlainVector) {
    // A bad shape is reported but does not refuse the program: the constant stays a vector of its
    // two elements. An unreadable byte in a shape, by contrast, gives the count 0.
    compiled big = compile("(1 2)[2000000000] .");
    EXPECT_NE(big.err.find("1100 - A shape of an object can not be so big."), std::string::npos);
    ASSERT_EQ(big.count, 2);
    EXPECT_EQ(big[0].rank, VECTOR);
    EXPECT_EQ(big[0].shape_pointer[0].Integer.number, 2);

    // The first entry, 2, was fine by itself. The vector must still get its old length 3 back as
    // its shape, with nothing left of the entries already read.
    compiled negative = compile("(1 2 3)[2 -1] .");
    ASSERT_EQ(negative.count, 2);
    EXPECT_FALSE(negative.err.empty());
    EXPECT_EQ(negative[0].rank, VECTOR);
    EXPECT_EQ(negative[0].elements, 3u);
    EXPECT_EQ(negative[0].shape_pointer[0].Integer.number, 3);
}

// A stream that ends inside a constant ends the program there; a text ends
// in its NUL, which no string holds: the program is refused.
TEST(FillConstants, EndOfInputInsideAConstant) {
    FILE* stream = std::tmpfile();
    std::fputs("1 (2 (3 'ab", stream);
    std::rewind(stream);
    compiled program = compilestream(stream);
    std::fclose(stream);
    // The cells are 1 and END: the three constants still open are dropped, and the compilation
    // after this must not find itself inside one of them.
    ASSERT_EQ(program.count, 2);
    EXPECT_EQ(verb(program[1]), ENDPROCESS);
    compiled next = compile("4 .");
    EXPECT_EQ(element(next[0]).Integer.number, 4);

    compiled text = compile("1 (2 (3 'ab");
    EXPECT_EQ(text.count, 0);
    EXPECT_EQ(text.out, "");
    EXPECT_NE(text.err.find("12 - invalid constant."), std::string::npos);
}

/*
 * Names, addresses, labels and numbered locals.
 */

TEST(FillNames, LocalsAndTheirChecks) {
    // The source counts locals from 1 and the cell from 0, so &1 holds 0. &3 exceeds the two
    // declared, &0 is below the first, and the last &1 stands outside a function. All three are
    // reported, yet keep their cells, which is why @&1 is found at index 5.
    compiled program = compile("VARS 2 MONADIC &1 &2 &3 &0 @&1 ; &1 .");
    ASSERT_EQ(program.count, 3);
    compiled highminus = compile("VARS 2 MONADIC &\xAF" "1 ; .");
    EXPECT_NE(highminus.err.find("150 -"), std::string::npos);  // read as written: local 0
    EXPECT_EQ(element(body(highminus[0])[1]).Integer.number, -1);
    pointer* code = body(program[0]);
    EXPECT_EQ(code[1].rank, LOCAL_VARIABLE);
    EXPECT_EQ(code[1].type_details, uint32_t{ISVARIABLE | ISLOCAL});
    EXPECT_EQ(element(code[1]).Integer.number, 0);
    EXPECT_EQ(element(code[2]).Integer.number, 1);
    EXPECT_EQ(code[5].rank, LOCAL_ADDRESS);
    EXPECT_EQ(code[5].type_details, uint32_t{ISLOCAL | ISADDRESS});
    EXPECT_NE(program.err.find("152 - local variable number greater"), std::string::npos);
    EXPECT_NE(program.err.find("150 - local variable names must be integers > 0."), std::string::npos);
    EXPECT_NE(program.err.find("151 - local variables can only be used in functions declaring them."),
              std::string::npos);
    EXPECT_EQ(program[1].rank, LOCAL_VARIABLE);
}

TEST(FillNames, NameForms) {
    symtabs* chain = freshchain();
    if (!chain) GTEST_SKIP() << "symbol tables not built";
    // The prefix _, $ or . decides the scope and is not part of the stored name, while the % of a
    // label is. Names with _ or $ are merely looked up and stay unbound when nothing is found;
    // plain names and those with a point are bound at once.
    compiled program = compile("x _y $z .w @v @_u @$t @.s @%L %L @\x02p q\x03 .", NORMAL, chain);
    ASSERT_EQ(program.count, 12);
    struct namecase {
        int32_t rank;
        uint32_t details;
        const char* name;
        uint16_t kind;
        bool bound;
    } cases[] = {
        {VARIABLE, ISVARIABLE | ISOPERATOR, "x", SGIG, true},
        {VARIABLE, ISVARIABLE, "y", SAIG, false},
        {VARIABLE, ISVARIABLE, "z", SAIL, false},
        {VARIABLE, ISVARIABLE, "w", 1, true},
        {ADDRESS, ISADDRESS | ISOPERATOR, "v", SGIG, true},
        {ADDRESS, ISADDRESS, "u", SAIG, false},
        {ADDRESS, ISADDRESS, "t", SAIL, false},
        {ADDRESS, ISADDRESS, "s", SLIL, true},
        {LABEL, ISADDRESS, "%L", 1, true},
    };
    // Covers the first nine cells; the label, the quoted name and END are looked at below.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const pointer& cell = program[i];
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cell.rank, cases[i].rank);
        EXPECT_EQ(cell.type_details, cases[i].details);
        EXPECT_EQ(text(cell), cases[i].name);
        EXPECT_EQ(cell.elements, std::strlen(cases[i].name));
        EXPECT_EQ(cell.element.adverb, cases[i].kind);
        EXPECT_EQ(cell.data_pointer != nullptr, cases[i].bound);
    }
    // The label cell, and the label's value: its place plus 2.
    expectoperation(program[9], NOOP, 0, "%L");
    pointer* label = reinterpret_cast<pointer*>(program[8].data_pointer);
    EXPECT_EQ(label->type_details, INT);
    // The address of the label comes before the label itself, so its value is filled in later: %L
    // stands at index 9, and 9 + 2 gives 11.
    EXPECT_EQ(element(*label).Integer.number, 11);
    // A quoted name keeps its blank and its closing byte is used.
    EXPECT_EQ(program[10].rank, ADDRESS);
    EXPECT_EQ(text(program[10]), "p q");
    EXPECT_EQ(program[10].element.adverb, SGIG);
    // The unprefixed names are bound in the global table, "." names in the
    // program's private scope.
    EXPECT_EQ(checkmeaning(chain, "x")->address, reinterpret_cast<pointer*>(program[0].data_pointer));
    EXPECT_EQ(checkmeaning(chain, "w"), nullptr);
}

TEST(FillNames, PrivateScopesAndMarkers) {
    symtabs* chain = freshchain();
    if (!chain) GTEST_SKIP() << "symbol tables not built";
    compiled program = compile(": _g @_h .a $a ; : 1 ; : x ; .", NORMAL, chain);
    ASSERT_EQ(program.count, 4);
    const pointer& first = program[0];
    EXPECT_EQ(first.type_details & GLOBAL, uint32_t{GLOBAL});
    pointer* code = body(first);
    // The body's private scope: the FUNCTIONEND cell keeps its table, and
    // the "." name is bound there, not in the global table.
    symbols* privatetable = code[5].Named_Union.ConText;
    ASSERT_NE(privatetable, nullptr);
    EXPECT_TRUE(isbintab(privatetable));
    EXPECT_EQ(code[3].Named_Union.ConText, privatetable);
    EXPECT_NE(checkbin(privatetable, "a"), nullptr);
    EXPECT_EQ(checkmeaning(chain, "a"), nullptr);
    // $a is found in the function's scope.
    EXPECT_NE(code[4].data_pointer, nullptr);
    // A body without private names keeps the table of its header's scope.
    EXPECT_EQ(body(program[1])[2].Named_Union.ConText, chain->symbol_table);
    // An exact comparison, showing that a body without names gets no GLOBAL flag. The third
    // function has it from its unprefixed x.
    EXPECT_EQ(program[1].type_details, uint32_t{ISFUNCTION});
    EXPECT_EQ(program[2].type_details & GLOBAL, uint32_t{GLOBAL});
}

TEST(FillNames, TheNameRecordHolds512Entries) {
    std::string names = ": ";
    // One name more than the record holds. The error is printed once, and all the names still get
    // their cells: the copy, 513 names and FUNCTIONEND make 515.
    for (int i = 0; i < 513; ++i) names += "_q ";
    compiled program = compile(names + "; .");
    EXPECT_NE(program.err.find("808 - too many variables in a programme."), std::string::npos);
    // Looks for the number again behind its first occurrence; not finding it proves a single
    // report.
    EXPECT_EQ(program.err.find("808", program.err.find("808") + 1), std::string::npos);
    EXPECT_EQ(program[0].elements, 515u);
}

TEST(FillNames, AssignmentMarksGlobalChange) {
    symtabs* chain = freshchain();
    if (!chain) GTEST_SKIP() << "symbol tables not built";
    // An assignment through _ reaches outside the function and marks its header; one through $
    // stays within the local scopes and does not.
    compiled global = compile(": 1 @_nowhere ASSIGN ; : 2 @$mine SET ; .", NORMAL, chain);
    ASSERT_EQ(global.count, 3);
    EXPECT_EQ(global[0].type_details & GLOBALCHANGE, uint32_t{GLOBALCHANGE});
    EXPECT_EQ(global[1].type_details & GLOBALCHANGE, 0u);
}

TEST(FillNames, UnprefixedNameEnds) {
    symtabs* chain = freshchain();
    if (!chain) GTEST_SKIP() << "symbol tables not built";
    // An exclamation mark, a blank, a point and a semicolon each end a name without a blank before
    // them. The semicolon leaves an error but no cell, so the six words and END make seven.
    compiled program = compile("abc! d e.f;g .", NORMAL, chain);
    ASSERT_EQ(program.count, 7);
    EXPECT_EQ(text(program[0]), "abc");
    expectoperation(program[1], EXECUTE, 0, "!");
    EXPECT_EQ(text(program[2]), "d");
    EXPECT_EQ(text(program[3]), "e");
    EXPECT_EQ(text(program[4]), "f");  // ".f" is a name of the current scope
    EXPECT_EQ(program[4].element.adverb, 1);
    EXPECT_EQ(text(program[5]), "g");  // ";" closes nothing and is no name
    EXPECT_EQ(program.err, "[Morlak] error: No FUNCTION pending!\n");
}

}  // namespace
