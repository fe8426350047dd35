// compact_test.cpp: the compact code text of numbers, values and code.
#include <algorithm>
#include <climits>
#include <csignal>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tokens.h"
#include "report/exception.h"
#include "storage/compact.h"
#include "storage/references.h"
#include "values.h"

using testvalues::character;
using testvalues::complexcell;
using testvalues::integer;
using testvalues::quaternioncell;
using testvalues::realcell;

namespace {

// Checks on each call that the length itox returns is that of the text without its ending null,
// since the appending callers need that count to know where to go on.
std::string itoxtext(int32_t n) {
    char buffer[COMPACTNUMBER];
    const int length = itox(buffer, n);
    EXPECT_EQ(static_cast<size_t>(length), std::strlen(buffer));
    return buffer;
}

// As itoxtext, for the form with an exponent; COMPACTNUMBER must hold the longest such text and
// its null.
std::string rtoxtext(double x) {
    char buffer[COMPACTNUMBER];
    const int length = rtox(buffer, x);
    EXPECT_EQ(static_cast<size_t>(length), std::strlen(buffer));
    return buffer;
}

// As itoxtext, for realtox, which chooses between the two other forms. The length is checked for
// an infinity too, where the text is empty or a lone minus sign.
std::string realtoxtext(double x) {
    char buffer[COMPACTNUMBER];
    const int length = realtox(buffer, x);
    EXPECT_EQ(static_cast<size_t>(length), std::strlen(buffer));
    return buffer;
}

// Builds values and code by hand in counted blocks and frees them all.
class Compact : public ::testing::Test, protected testvalues::recordedblocks {
protected:
    // Name cells and operators keep their spelling behind shape_pointer, which is a data*, hence
    // the cast of what is really a character block.
    data* text(const char* s) { return reinterpret_cast<data*>(copy(s)); }

    // flags: the kind flags (HAS..., COMPLEXED, STRUCTURED); the form flags
    // and the depth follow from the shape.
    pointer value(std::vector<int32_t> shape, std::vector<data> cells, uint32_t flags, int16_t depth = 1) {
        // The element count comes from cells and not from the product of shape, and nothing
        // compares the two, so a test can build a value whose shape and count disagree. For rank 0
        // the depth argument is ignored and no shape block is made.
        pointer point{};
        point.rank = static_cast<int32_t>(shape.size());
        point.elements = static_cast<uint32_t>(cells.size());
        point.type_details = flags;
        if (point.rank == 0) {
            point.type_details |= ISSCALAR;
        } else {
            point.shape_pointer = static_cast<data*>(block(shape.size() * sizeof(data)));
            for (size_t axis = 0; axis < shape.size(); ++axis) point.shape_pointer[axis] = integer(shape[axis]);
            point.type_details |= point.rank == 1 ? ISVECTOR : ISARRAY;
            point.element.depth = depth;
        }
        // An empty value gets no data block: data_pointer stays null and ISEMPTY tells it from a
        // value whose data is merely absent, which has another text.
        if (cells.empty()) {
            point.type_details |= ISEMPTY;
        } else {
            point.data_pointer = static_cast<data*>(block(cells.size() * sizeof(data)));
            std::memcpy(static_cast<void*>(point.data_pointer), cells.data(), cells.size() * sizeof(data));
        }
        return point;
    }

    pointer string(const std::string& s, int16_t depth = 1) {
        std::vector<data> cells;
        for (char c : s) cells.push_back(character(c));
        return value({static_cast<int32_t>(s.size())}, cells, HASASCII, depth);
    }

    // For a reduction or scan the verb is REDUCE or SCAN and the adverb is the function applied,
    // so that a sum is operation(REDUCE, ADD). The element count stays 0; tests that need it set
    // it afterwards.
    pointer operation(unsigned verb, unsigned adverb = 0) {
        pointer cell{};
        cell.rank = OPERATOR;
        cell.type_details = ISOPERATOR;
        cell.shape_pointer = text(Instructions[verb]);
        cell.element.operator_.verb = static_cast<uint16_t>(verb);
        cell.element.operator_.adverb = static_cast<uint16_t>(adverb);
        return cell;
    }

    // The prefix kind is stored in element.adverb and the length of the name in elements. Each
    // rank but VARIABLE is flagged as an address, labels and the UNUSED and INVALID cells
    // included.
    pointer namecell(int32_t rank, const char* name, uint16_t kind) {
        pointer cell{};
        cell.rank = rank;
        cell.type_details = rank == VARIABLE ? ISVARIABLE : ISADDRESS;
        cell.shape_pointer = text(name);
        cell.element.adverb = kind;
        cell.elements = static_cast<uint32_t>(std::strlen(name));
        return cell;
    }

    // Starts as an integer scalar, so that the number lies in a data block, then has its rank and
    // flags replaced. The assignment drops ISSCALAR and HASINTEGER on purpose: only the stored
    // number is kept.
    pointer local(int32_t rank, int32_t stored) {
        pointer cell = value({}, {integer(stored)}, HASINTEGER);
        cell.rank = rank;
        cell.type_details = ISLOCAL | (rank == LOCAL_VARIABLE ? ISVARIABLE : ISADDRESS);
        return cell;
    }

    // Lays the code out as a copy of the head in cell 0, then the body, then FUNCTIONEND. The
    // count includes the head: a body of one operation gives 1 + 1 + 1 = 3 elements, in a block
    // with room for 4.
    pointer function(int16_t arguments, uint16_t locals, std::vector<pointer> body, uint32_t extra = 0) {
        body.push_back(operation(FUNCTIONEND));
        pointer head{};
        head.rank = FUNCTION;
        head.type_details = ISFUNCTION | extra;
        head.element.function.arguments = arguments;
        head.element.function.locals = locals;
        head.elements = static_cast<uint32_t>(body.size()) + 1;
        data* code = static_cast<data*>(block((body.size() + 2) * sizeof(data)));
        // Must be set before the head is copied into cell 0, so that the copy points at the code
        // as well.
        head.data_pointer = code;
        std::memcpy(static_cast<void*>(&code[0]), &head, sizeof head);
        for (size_t i = 0; i < body.size(); ++i) std::memcpy(static_cast<void*>(&code[i + 1]), &body[i], sizeof(pointer));
        return head;
    }

    // The text of TOAddr, checked for being one counted block of its own.
    static std::string compact(const pointer& point, int func = 0) {
        // The text is copied before its block is freed. The block is not one the fixture records,
        // so each call has to free it here.
        char* made = TOAddr(point, func);
        EXPECT_EQ(blockcount(made), 1);
        std::string result = made;
        freeblock(made);
        return result;
    }
};

}  // namespace

TEST(CompactNumbers, Itox) {
    // The digits are base 16, written from '@' for 0 to 'O' for 15, the least significant first:
    // 256 is 0, 0, 1, hence "@@A". A minus sign goes before the digits of the magnitude, which for
    // INT_MIN, 8 times 16 to the 7th, does not fit an int32_t.
    const struct {
        int32_t n;
        const char* text;
    } table[] = {
        {0, "@"}, {1, "A"}, {15, "O"}, {16, "@A"}, {-1, "-A"}, {255, "OO"}, {256, "@@A"},
        {INT_MAX, "OOOOOOOG"}, {INT_MIN, "-@@@@@@@H"}, {1073741823, "OOOOOOOC"},
    };
    for (const auto& row : table) EXPECT_EQ(itoxtext(row.n), row.text) << row.n;
}

TEST(CompactNumbers, Rtox) {
    // The exponent estimate truncates the natural logarithm, then the quotient.
    const struct {
        // The text is a binary exponent as itox writes it, a colon, then the mantissa with its
        // most significant digit first. For 10.0 the logarithm 2.30 becomes 2, and 2 / 0.693 =
        // 2.88 becomes 2; 10 / 4 = 2.5 is 2 and 8/16, hence "B:BH". The sign of the number stands
        // after the colon, that of the exponent before it.
        double x;
        const char* text;
    } table[] = {
        {0.5, "@:@H"},
        {-0.5, "@:-@H"},
        {1.5, "@:AH"},
        {10.0, "B:BH"},
        {0.1, "-B:@FFFFFFFFFFFFFH"},
        {3.141592653589793, "A:AIBAOKEDDDBMAH"},
        {1073741823.0, "LA:COOOOOOO"},
        {1e300, "CNC:BOLHGIA@@@NKCH"},
    };
    for (const auto& row : table) EXPECT_EQ(rtoxtext(row.x), row.text) << row.x;
}

TEST(CompactNumbers, Realtox) {
    EXPECT_EQ(realtoxtext(3.0), itoxtext(3));
    EXPECT_EQ(realtoxtext(3.0), "C");
    EXPECT_EQ(realtoxtext(-3.0), "-C");
    EXPECT_EQ(realtoxtext(0.0), "@");
    EXPECT_EQ(realtoxtext(std::nan("")), "X");
    // realtox writes no more than the sign of an infinity; the Z in the text of a whole value is
    // added outside it, as the table in Values shows.
    EXPECT_EQ(realtoxtext(std::numeric_limits<double>::infinity()), "");
    EXPECT_EQ(realtoxtext(-std::numeric_limits<double>::infinity()), "-");
    EXPECT_EQ(realtoxtext(2.5), rtoxtext(2.5));
    // The integer bound is exclusive.
    EXPECT_EQ(realtoxtext(1073741822.0), itoxtext(1073741822));
    // 1073741823 is 2 to the 30th less 1. From there on even an integral real takes the exponent
    // form, though itox itself could write it.
    EXPECT_EQ(realtoxtext(1073741823.0), rtoxtext(1073741823.0));
}

TEST_F(Compact, Values) {
    // CONDITIONAL adds a suffix to the text, and YES chooses between "?y" and "?n".
    pointer yes = value({}, {integer(5)}, HASINTEGER);
    yes.type_details |= CONDITIONAL | YES;
    pointer no = value({2}, {integer(1), integer(2)}, HASINTEGER);
    no.type_details |= CONDITIONAL;
    // The count stays 1 and ISEMPTY is not set, so the missing block alone must yield the empty
    // text, where a truly empty value yields ".".
    pointer nodata = value({3}, {integer(1)}, HASINTEGER);
    nodata.data_pointer = nullptr;
    // A number starts with a backslash, several stand in parentheses, and the shape is written
    // only from rank 2 on. Trailing zero parts of a hypercomplex number are dropped but inner ones
    // stay: (1, 0, 2, 0) gives "Ai@jB", with the zero i part kept and the k part left out.
    const struct {
        const char* what;
        pointer point;
        const char* text;
    } table[] = {
        {"scalar", value({}, {integer(5)}, HASINTEGER), "\\E"},
        {"negative scalar", value({}, {integer(-20)}, HASINTEGER), "\\-DA"},
        {"vector constant", value({2}, {integer(1), integer(2)}, HASINTEGER), "(\\A\\B)"},
        {"matrix", value({2, 2}, {integer(1), integer(2), integer(3), integer(4)}, HASINTEGER),
         "(\\A\\B\\C\\D)[$B$B]"},
        {"character vector", string("ab"), "ab"},
        {"character scalar", value({}, {character('a')}, HASASCII), "a"},
        {"character matrix", value({2, 2}, {character('a'), character('b'), character('c'), character('d')}, HASASCII),
         "abcd[$B$B]"},
        {"integral real", value({}, {realcell(2.0)}, HASREAL), "\\B"},
        {"real", value({}, {realcell(2.5)}, HASREAL), "\\@:BH"},
        {"NaN", value({}, {realcell(std::nan(""))}, HASREAL), "\\X"},
        {"infinity", value({}, {realcell(HUGE_VAL)}, HASREAL), "\\Z"},
        {"minus infinity", value({}, {realcell(-HUGE_VAL)}, HASREAL), "\\-Z"},
        {"complex", value({}, {complexcell(3, 4)}, HASCOMPLEX), "\\CiD"},
        {"complex number", value({}, {complexcell(3, 4, _NUMBER_)}, HASCOMPLEX), "\\#CiD"},
        {"complex, zero imaginary part", value({}, {complexcell(2, 0)}, HASCOMPLEX), "\\B"},
        {"polar complex", value({}, {complexcell(2, 0.5, _POLAR_)}, HASCOMPLEX), "\\Bp@:@H"},
        {"quaternion", value({}, {quaternioncell(1, 0, 2, 0)}, HASQUATERNION), "\\Ai@jB"},
        {"octonion", value({}, {octonioncell({1, 0, 0, 0, 0, 0, 0, 3})}, HASOCTONION), "\\Ai@j@k@l@m@n@oC"},
        {"conditional", yes, "\\E?y"},
        {"conditional vector", no, "(\\A\\B)?n"},
        {"empty", value({0}, {}, HASINTEGER), "."},
        {"no data block", nodata, ""},
    };
    for (const auto& row : table) EXPECT_EQ(compact(row.point), row.text) << row.what;
}

TEST_F(Compact, NestedAndMixedValues) {
    // In a mixed value characters need quotes, as they stand beside numbers; a value of characters
    // alone is written bare.
    pointer mixed = value({3}, {integer(1), character('a'), realcell(2.0)}, HASINTEGER | HASASCII | HASREAL | COMPLEXED);
    EXPECT_EQ(compact(mixed), "(\\A'a'\\B)");
    // The value is passed by const reference, but its cells lie in a block shared with the caller,
    // so the rewriting is seen here.
    EXPECT_EQ(mixed.data_pointer[2].head.type, INTEGER) << "an integral real inside a mixed value is rewritten";
    EXPECT_EQ(mixed.data_pointer[2].Integer.number, 2);

    // Without other kinds beside it the cell must stay REAL: the flags still say HASREAL, and a
    // changed cell would contradict them.
    pointer homogeneous = value({}, {realcell(2.0)}, HASREAL);
    (void)compact(homogeneous);
    EXPECT_EQ(homogeneous.data_pointer[0].head.type, REAL);

    pointer pair = value({2}, {integer(2), integer(3)}, HASINTEGER);
    pointer outer = value({3}, {integer(1), nested(pair), nested(string("ab"))}, HASINTEGER | STRUCTURED, 2);
    // A nested cell adds parentheses of its own around those of the vector in it, hence the double
    // pair about \B\C. The string has none of its own and shows just one pair, with quotes.
    EXPECT_EQ(compact(outer), "(\\A((\\B\\C))('ab'))");
}

TEST_F(Compact, CodeCells) {
    // A conditional reduction needs three codes: the verb is IF_YES, the adverb REDUCE, and the
    // function reduced goes into elements.
    pointer ifyes = operation(IF_YES, REDUCE);
    ifyes.elements = ADD;
    pointer afterfunction = operation(IF_YES, 0xFFFB);
    // Operation codes are two characters wide, a single sign being padded on the left. The text
    // loses detail: the reduction and the scan of ADD are both "sU", and JUMP drops its adverb. A
    // name ends in a space. Numbered locals count from 'A' for 0, unlike itox, where 0 is '@'.
    const struct {
        const char* what;
        pointer point;
        const char* text;
    } table[] = {
        {"dyadic scalar function", operation(ADD), " +"},
        {"SUM", operation(REDUCE, ADD), "sU"},
        {"PRODUCT", operation(REDUCE, MULTIPLY), "pR"},
        {"scan of ADD", operation(SCAN, ADD), "sU"},
        {"reduce of AND", operation(REDUCE, AND), "aL"},
        {"outer product of OR", operation(OUTERPRODUCT, OR), "aN"},
        {"reduce of SUBTRACT", operation(REDUCE, SUBTRACT), " -//"},
        {"last-axis reduce of ADD", operation(REDUCELASTAXIS, ADD), " +/l"},
        {"MASK with a modifier", operation(MASK, REFLECT), "iims"},
        {"MASK", operation(MASK), "ms"},
        {"JUMP", operation(JUMP, ADD), "jp"},
        {"CHECK", operation(CHECK), "ch"},
        {"comment", operation(NOOP), ""},
        {"conditional SUM", ifyes, " +//?y"},
        {"conditional after a definition", afterfunction, "?y"},
        {"global name", namecell(VARIABLE, "x", SAIG), "_x "},
        {"local name", namecell(VARIABLE, "x", SAIL), "$x "},
        {"scope name", namecell(VARIABLE, "x", SLIL), ".x "},
        {"unprefixed name", namecell(VARIABLE, "x", SGIG), "x "},
        {"address", namecell(ADDRESS, "x", SGIG), "@x "},
        {"label", namecell(LABEL, "%L", 1), "@%L "},
        {"numbered local", local(LOCAL_VARIABLE, 0), "lA"},
        {"numbered local address", local(LOCAL_ADDRESS, 2), "@lC"},
        {"unused", namecell(UNUSED, "", 0), "X"},
        {"invalid", namecell(INVALID, "", 0), "Y"},
    };
    for (const auto& row : table) EXPECT_EQ(compact(row.point), row.text) << row.what;
}

TEST_F(Compact, Functions) {
    // The argument count selects the code: -1 "fU", 0 "nI", 1 "mO", 3 "tR", and for 5 the count
    // itself, E, between "aR" and "fU". Where the heading has an odd length, as "aREfU" with five
    // characters, a space follows so that the next code starts at an even position.
    EXPECT_EQ(compact(function(1, 0, {operation(ADD)})), "mO +; ;");
    EXPECT_EQ(compact(function(2, 2, {operation(SUBTRACT)}, ISOPERATOR)), "vABdY  -; ;oP");
    EXPECT_EQ(compact(function(-1, 0, {value({}, {integer(1)}, HASINTEGER)})), "fU\\A; ;");
    EXPECT_EQ(compact(function(0, 0, {})), "nI; ;");
    EXPECT_EQ(compact(function(3, 0, {})), "tR; ;");
    EXPECT_EQ(compact(function(5, 0, {})), "aREfU ; ;");
}

// The key text of RESULT spells apart what the compact text spells alike,
// and keeps equal values alike.
TEST_F(Compact, KeyTextsTellValuesAndCodeApart) {
    // Starts from no buffer at all, so keytext1 has to make one. The key is taken by its returned
    // length and not up to a null, so that a zero byte inside would still count in the comparison.
    auto key = [](const pointer& point) {
        char* buffer = nullptr;
        size_t all = 0;
        const size_t length = keytext1(point, 0, &buffer, &all, 0);
        std::string result(buffer, length);
        freeblock(buffer);
        return result;
    };
    // The two checks differ only in the text they carry, which the compact text, a plain "ch",
    // leaves out.
    pointer check = operation(CHECK);
    check.data_pointer = text("ab");
    check.elements = 2;
    pointer checkshorter = operation(CHECK);
    checkshorter.data_pointer = text("a");
    checkshorter.elements = 1;
    // Each pair differs in one property alone, such as rank, kind, sign of zero or the token
    // behind a shared code. The last pair has its difference inside a function body, so the key
    // must spell apart the cells of the code too.
    const struct {
        const char* what;
        pointer one, other;
    } apart[] = {
        {"scalar and vector character", value({}, {character('a')}, HASASCII), string("a")},
        {"vector and matrix of one", value({1}, {integer(1)}, HASINTEGER), value({1, 1}, {integer(1)}, HASINTEGER)},
        {"empty vector and empty matrix", value({0}, {}, HASINTEGER), value({0, 2}, {}, HASINTEGER)},
        {"empty numbers and characters", value({0}, {}, HASINTEGER), value({0}, {}, HASASCII)},
        {"empty and the character '.'", value({0}, {}, HASASCII), value({}, {character('.')}, HASASCII)},
        {"real 0 and -0", value({}, {realcell(0.0)}, HASREAL), value({}, {realcell(-0.0)}, HASREAL)},
        {"complex part 0 and -0", value({}, {complexcell(1, 0)}, HASCOMPLEX), value({}, {complexcell(1, -0.0)}, HASCOMPLEX)},
        {"characters and a number", string("\\E"), value({}, {integer(5)}, HASINTEGER)},
        {"complex with no imaginary part and an integer", value({}, {complexcell(3, 0)}, HASCOMPLEX),
         value({}, {integer(3)}, HASINTEGER)},
        {"polar and cartesian", value({}, {complexcell(2, 0, _POLAR_)}, HASCOMPLEX), value({}, {complexcell(2, 0)}, HASCOMPLEX)},
        {"boolean and integer", value({}, {integer(1, _BOOLEAN_)}, HASINTEGER), value({}, {integer(1)}, HASINTEGER)},
        {"binary and plain character", value({1}, {character('a', _BINARY_)}, HASASCII), string("a")},
        {"SUM and the scan of ADD", operation(REDUCE, ADD), operation(SCAN, ADD)},
        {"two tokens of one code", operation(RAVELAXIS), operation(CATENATEAXIS)},
        {"CHECK texts", check, checkshorter},
        {"functions", function(1, 0, {operation(REDUCE, ADD)}), function(1, 0, {operation(SCAN, ADD)})},
    };
    for (const auto& row : apart) EXPECT_NE(key(row.one), key(row.other)) << row.what;
    EXPECT_EQ(compact(apart[0].one), compact(apart[0].other)) << "the compact text itself is unchanged";
    EXPECT_EQ(key(value({}, {integer(3)}, HASINTEGER)), key(value({}, {realcell(3.0)}, HASREAL)))
        << "equal values share a key";
}

// Every code starts at an even position of the text it is appended to.
TEST_F(Compact, CodesStartAtEvenPositions) {
    char* buffer = nullptr;
    size_t all = 0;
    // Each call returns the position where the next one goes on. The name with its space ends at
    // 3, so one more space is put in and " +" fills 4 and 5; from 6, already even, "sU" follows
    // directly.
    size_t pos = TOAddr1(namecell(VARIABLE, "ab", SGIG), 0, &buffer, &all, 0);
    EXPECT_EQ(pos, 3u);
    pos = TOAddr1(operation(ADD), 0, &buffer, &all, pos);
    EXPECT_STREQ(buffer, "ab   +");
    EXPECT_EQ(pos, 6u);
    pos = TOAddr1(operation(REDUCE, ADD), 0, &buffer, &all, pos);
    EXPECT_STREQ(buffer, "ab   +sU");
    // There must be room for the ending null beyond the text, which pos does not count.
    EXPECT_GE(all, pos + 1);
    freeblock(buffer);
}

// The buffer grows before every write, so neither a string much longer than
// the first estimate nor a run of octonions can write past it.
TEST_F(Compact, TheBufferGrowsAsTheTextNeeds) {
    const std::string long1(5000, 'x'), long2(7000, 'y');
    pointer two = value({2}, {nested(string(long1)), nested(string(long2))}, STRUCTURED, 2);
    EXPECT_EQ(compact(two), "(('" + long1 + "')('" + long2 + "'))");

    const std::string huge(200000, 'z');  // beyond the largest first estimate
    EXPECT_EQ(compact(string(huge)), huge);

    // Each 0.1 takes 18 characters, so a cell takes 8 * 18, a backslash and 7 letters, 152 in all,
    // and the forty with their parentheses 6082.
    std::vector<data> octonions;
    std::string expected = "(";
    for (int i = 0; i < 40; ++i) {
        octonions.push_back(octonioncell({0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}));
        expected += "\\-B:@FFFFFFFFFFFFFH";
        for (char letter : std::string("ijklmno")) expected += letter + std::string("-B:@FFFFFFFFFFFFFH");
    }
    expected += ")";
    pointer many = value({40}, octonions, HASOCTONION);
    EXPECT_EQ(compact(many), expected);

    // Appending to a small buffer of the caller's: it is replaced, and the
    // caller learns the new size.
    char* buffer = static_cast<char*>(getblock(4));
    // Must state the true size of the buffer, since the growth is decided by it.
    size_t all = 4;
    // A func of 1 asks for the quotes, which are the 2 added to the length below. The buffer goes
    // in by address because growing may move it; a copy of the old pointer would be stale.
    const size_t pos = TOAddr1(string(long1), 1, &buffer, &all, 0);
    EXPECT_EQ(pos, long1.size() + 2);
    EXPECT_EQ(std::string(buffer), "'" + long1 + "'");
    EXPECT_GT(all, pos);
    freeblock(buffer);
}

TEST_F(Compact, LeavesOnlyItsResult) {
    const long before = liveblocks();
    if (before < 0) GTEST_SKIP() << "blocks are counted in debug builds only";
    // The string is a temporary, but its blocks belong to the fixture and outlive the statement,
    // so they are still counted in after.
    char* made = TOAddr(string(std::string(100000, 'q')), 0);
    const long after = liveblocks();
    freeblock(made);
    // The value's own blocks (shape and data) and the result; no buffer left over.
    EXPECT_EQ(after - before, 3);
}

// The text of a nested value can be far longer than the value: the walk is a
// safe point, and a pending interrupt leaves it with nothing but the report.
TEST_F(Compact, APendingInterruptStopsTheTextAndFreesItsBuffer) {
    const pointer inner = string("ab");
    // One value is nested and the other a single flat run of characters, so the interrupt has to
    // be noticed on both paths.
    const pointer values[] = {value({2}, {nested(inner), nested(inner)}, STRUCTURED, 2), string(std::string(40000, 'q'))};
    for (const pointer& point : values) {
        // Made before the interrupt is set, as this call would otherwise be the one stopped; it
        // also gives the text to compare with afterwards.
        const std::string whole = compact(point);
        const long held = liveblocks();
        // Sets the flag directly, without raising a signal, so that the interrupt is already
        // pending when the walk begins.
        interrupt_pending = SIGINT;
        testing::internal::CaptureStdout();
        EXPECT_THROW(TOAddr(point, 0), ErrorJump);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("** User interrupt. **"), std::string::npos);
        // The flag must be cleared by the walk that reports it, or the compact call at the end of
        // this round would be stopped as well.
        EXPECT_EQ(interrupt_pending, 0);
        A_Problem = 0;
        EXPECT_EQ(liveblocks(), held);
        EXPECT_EQ(compact(point), whole);  // and the next text is made in full
    }
}
