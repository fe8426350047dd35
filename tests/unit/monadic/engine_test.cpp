// engine_test.cpp: the monadic template and the 32 monadic scalar functions,
// called on descriptors built by hand.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/structures.h"
#include "items.h"
#include "monadic/roll.h"
#include "number/math.h"
#include "report/exception.h"
#include "storage/references.h"
#include "values.h"

namespace {

using monadic = void (*)(pointer*, pointer*, pointer*);

constexpr double pi = 3.141592653589793;
constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------
// Cells described by value (items.h), built afresh for every run; the numbers
// are _NUMBER_ unless a test says otherwise.

using testitems::item;
using testitems::withsubtype;

item Int(int32_t n, uint16_t subtype = _NUMBER_, uint16_t subdetail = 0) {
    return withsubtype(testitems::I(n), subtype, subdetail);
}
// The default subdetail of 0 matters on the expected side of a case: matches compares it exactly,
// so a qualifier that a function fails to clear makes the case fail.
item Real(double v, uint16_t subtype = _NUMBER_, uint16_t subdetail = 0) {
    return withsubtype(testitems::R(v), subtype, subdetail);
}
// Characters default to _GENERIC_, unlike the number builders. A case about raw bytes has to ask
// for _BINARY_ itself, and several functions choose their rule by that subtype: negative turns
// Char(1, _BINARY_) into 255 but refuses a plain Char('a').
item Char(unsigned char c, uint16_t subtype = _GENERIC_, uint16_t subdetail = 0) {
    return withsubtype(testitems::A(c), subtype, subdetail);
}
item Cx(double re, double im, uint16_t subtype = _NUMBER_, uint16_t subdetail = 0) {
    return withsubtype(testitems::C(re, im), subtype, subdetail);
}
item Quat(double r, double i, double j, double k, uint16_t subtype = _NUMBER_, uint16_t subdetail = 0) {
    return withsubtype(testitems::Q(r, i, j, k), subtype, subdetail);
}
// Components left out of the list are zero, because the array is aggregate-initialised: Octo({1})
// is 1 followed by seven zeros. Missing components must therefore come back as zeros of the right
// sign too, see samereal.
item Octo(std::array<double, 8> x, uint16_t subtype = _NUMBER_, uint16_t subdetail = 0) {
    item it = withsubtype(testitems::O({}), subtype, subdetail);
    std::memcpy(it.part, x.data(), sizeof it.part);
    return it;
}

// The cell is zeroed first, so a field that writecell leaves alone starts as zero or null and not
// as stack garbage.
data make(const item& s) {
    data cell{};
    testitems::writecell(cell, s);
    return cell;
}

// Number of doubles to compare for a cell type. The default of 1 is right for REAL; types that
// hold no doubles also land there, but parts returns null for them and the loop in matches is
// skipped.
int components(uint32_t type) {
    switch (type) {
    case COMPLEX: return 2;
    case QUATERNION: return 4;
    case OCTONION: return 8;
    default: return 1;
    }
}

// Points at the first of the cell's doubles, which callers then index up to components(type).
// Complex and quaternion cells hold theirs inside the cell, one after the other from the real
// part; an octonion cell only points to a block of eight, so the result is valid no longer than
// that block.
const double* parts(const data& cell) {
    switch (cell.head.type) {
    case REAL: return &cell.Real.number;
    case COMPLEX: return &cell.Complex.number.real;
    case QUATERNION: return &cell.Quaternion.number.real;
    case OCTONION: return static_cast<const double*>(cell.Subarray.pointer);
    default: return nullptr;
    }
}

// Compares with a relative tolerance of 1e-13, so an expected pi accepts an error of about 3e-13.
// NaN matches any NaN. The special values are tested first because the relative formula does not
// work for them.
bool samereal(double actual, double expected) {
    if (std::isnan(expected)) return std::isnan(actual);
    // An expected zero must be met exactly, sign included. The sine of the double nearest to pi is
    // about 1.2e-16, so a case such as exponential of Cx(0, pi) giving Cx(-1, 0) passes only if
    // the function cleans up that residue.
    if (expected == 0.0) return actual == 0.0 && std::signbit(actual) == std::signbit(expected);
    // Infinity needs plain equality: the tolerance would itself be infinite and accept any finite
    // number, while inf minus inf is NaN and would reject the right answer.
    if (std::isinf(expected)) return actual == expected;
    return std::fabs(actual - expected) <= 1e-13 * std::fabs(expected);
}

::testing::AssertionResult matches(const data& cell, const item& e) {
    // Builds the common start of the message, and is called only once a mismatch has been found;
    // each caller appends its own detail.
    auto failure = [&]() {
        return ::testing::AssertionFailure() << "type " << cell.head.type << " subtype " << cell.head.subtype
                                             << " subdetail " << cell.head.subdetail << ", expected type "
                                             << e.type << " subtype " << e.subtype << " subdetail "
                                             << e.subdetail << ": ";
    };
    // The header is compared before any value. Once the types agree, reading the union member that
    // e.type names is valid for the cell as well.
    if (cell.head.type != e.type || cell.head.subtype != e.subtype || cell.head.subdetail != e.subdetail)
        return failure();
    if (e.type == INTEGER && cell.Integer.number != e.integer)
        return failure() << cell.Integer.number << " is not " << e.integer;
    if (e.type == ASCII && cell.Ascii.character != e.character)
        return failure() << int(cell.Ascii.character) << " is not " << int(e.character);
    // Name pointers are not compared here. A test that cares about the name of a NAMED cell checks
    // it separately.
    if (const double* x = parts(cell)) {
        for (int k = 0; k < components(e.type); ++k)
            if (!samereal(x[k], e.part[k]))
                return failure() << "component " << k << ": " << x[k] << " is not " << e.part[k];
    }
    return ::testing::AssertionSuccess();
}

// The element-kind flag of a cell type.
uint32_t kindof(uint32_t type) { return testvalues::hasflag(type); }

// Masks the element-kind flags in type_details, so a test can compare which kinds a result claims
// to hold and ignore rank, scalar and probability flags. COMPLEXED, the mark of a mixed array,
// lies outside the mask and is added where it matters.
constexpr uint32_t KINDS = 0x7F00;

// A value of the given cells: a scalar, or a vector with its shape block; the
// flags say what the cells are, as the operations that make values say it.
pointer makevalue(const std::vector<data>& cells, bool scalar = false) {
    if (scalar) return testvalues::value(cells, {});
    return testvalues::vector(cells);
}

// The returned descriptor carries the one reference to its blocks. Handing it to run passes that
// reference on, after which the local copy may be used for comparing addresses but no longer for
// reading cells, unless another holder keeps the block alive.
pointer vectorof(std::initializer_list<item> specs) {
    std::vector<data> cells;
    for (const item& s : specs) cells.push_back(make(s));
    return makevalue(cells);
}

using testvalues::nested;

// A SUBARRAY cell points to a descriptor of its own, returned here by reference. Call it on such
// cells only: an octonion cell uses the same field for its eight doubles.
pointer& holderof(const data& cell) { return *static_cast<pointer*>(cell.Subarray.pointer); }

// A scalar NAMED cell, as the system variables hold them.
pointer namedscalar(data cell, const char* name) {
    cell.head.subdetail |= NAMED;
    // The name goes in through the Real view whatever the type of the cell. Quaternion cells are
    // left out, so a tolerance made from one starts without a name.
    if (cell.head.type != QUATERNION) cell.Real.name_pointer = stringdup(name);   // no name slot
    return makevalue({cell}, true);
}

// ---------------------------------------------------------------------------
// The fixture: a small stack and a system-variable row with #CT and #IO as at
// start-up. In debug builds every test must give back every block it made.

class MonadicTemplate : public ::testing::Test {
protected:
    // The argument sits in stack[1], which leaves stack[0] below it for the tests that lower the
    // limit and the slots above it for the descriptors of nested values.
    pointer stack[8]{};
    pointer quads[NUMOFQUADS]{};
    // Block count at the start of the test. A negative value means that no count is available, and
    // TearDown then skips its comparison.
    long live = 0;

    void SetUp() override {
        // Taken before the two system variables are built, so their blocks count as made by the
        // test. TearDown must release them before it compares, or every test would seem to leave
        // blocks behind.
        live = liveblocks();
        stacktop = stack + 5;
        quads[QUADCT] = namedscalar(make(Real(1e-15, _LOGICAL_)), "#CT");
        quads[QUADIO] = namedscalar(make(Int(1)), "#IO");
    }
    void TearDown() override {
        dereferencepoint(&quads[QUADCT]);
        dereferencepoint(&quads[QUADIO]);
        if (live >= 0) {
            EXPECT_EQ(liveblocks(), live) << "blocks left behind";
        }
    }

    // The slot that holds the argument before a call and the result after it, since the functions
    // replace the one by the other in place.
    pointer& top() { return stack[1]; }

    // Copies the descriptor without adding a reference, so the caller's share passes to the slot
    // and the function may rewrite or release it. A caller that wants to keep the block calls
    // referencepoint on a second descriptor first and hands over that one.
    void run(monadic f, const pointer& value) {
        top() = value;
        f(&stack[1], nullptr, quads);
    }

    // Runs f and returns the number of the error it reported, or 0.
    int refusal(monadic f, const pointer& value) {
        top() = value;
        ::testing::internal::CaptureStderr();
        // A flag is used instead of returning from the handler, so that the captured stderr is
        // collected on both paths. A capture left open would swallow the output of later tests.
        bool jumped = false;
        try {
            f(&stack[1], nullptr, quads);
        } catch (ErrorJump&) {
            jumped = true;
        }
        std::string text = ::testing::internal::GetCapturedStderr();
        if (!jumped) return 0;
        // The report starts with its number, possibly after some newlines. Skipping those lets
        // atoi read the digits and stop at the first other character.
        return std::atoi(text.c_str() + text.find_first_not_of('\n'));
    }

    // Gives up the result's reference. It has to follow each run or refusal that leaves a value in
    // the slot, because the next call overwrites the descriptor and the fixture would find its
    // blocks left behind.
    void drop() { dereferencepoint(&top()); }

    void setct(const item& s) {
        dereferencepoint(&quads[QUADCT]);
        quads[QUADCT] = namedscalar(make(s), "#CT");
    }
    // Reads the cell as a real without looking at its type, so it is meaningful only after #CT was
    // set to a Real or has been normalised by a call.
    double ct() { return quads[QUADCT].data_pointer->Real.number; }

    // Whether a walk of f over cells of this type builds its result aside
    // even when the value alone holds its block: a mixed walk always does,
    // and so do cells whose rule may refuse a value.
    static bool builtaside(monadic f, uint32_t type, bool generic) {
        // Rewriting in place would leave a value half changed when a later cell is refused.
        // Factorial refuses negative whole numbers, and negative and number refuse some
        // characters, so the whole ASCII walk is built aside even when, as with Char(1, _BINARY_),
        // no cell at hand is refused.
        return generic || f == factorial || ((f == negative || f == number) && type == ASCII);
    }

    // One element rule checked on every path on the same data: a scalar and
    // a vector rewritten in place (or built aside, builtaside), the vector
    // again through the mixed (generic) walk, and a shared vector, which must
    // come back untouched.
    void check(monadic f, const item& argument, const item& expected) {
        SCOPED_TRACE(::testing::Message() << "argument type " << argument.type << " [" << argument.integer << ", "
                                          << int(argument.character) << ", " << argument.part[0] << ", "
                                          << argument.part[1] << "] subtype " << argument.subtype);
        // The result's flags must follow from the type of the expected cell, not from that of the
        // argument: magnitude of a complex vector has to come back flagged as real.
        uint32_t kind = kindof(expected.type);

        run(f, makevalue({make(argument)}, true));
        EXPECT_TRUE(matches(top().data_pointer[0], expected)) << "scalar in place";
        EXPECT_EQ(top().type_details & (KINDS | COMPLEXED), kind);
        EXPECT_TRUE(top().type_details & ISSCALAR);
        drop();

        for (bool generic : {false, true}) {
            pointer v = vectorof({argument, argument, argument});
            // Setting the mixed flag by hand sends equal cells down the generic walk. The result
            // must nevertheless come back without the flag, since the flags are worked out from
            // the cells produced.
            if (generic) v.type_details |= COMPLEXED;
            // Kept as an address to compare. When the result was built aside the old block has
            // already been given up, so it must not be read through this pointer.
            data* block = v.data_pointer;
            run(f, v);
            EXPECT_EQ(top().data_pointer != block, builtaside(f, argument.type, generic)) << "rewritten in place";
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(matches(top().data_pointer[i], expected)) << (generic ? "generic" : "homogeneous");
            EXPECT_EQ(top().type_details & (KINDS | COMPLEXED), kind);
            drop();
        }

        pointer held = vectorof({argument, argument, argument});
        pointer copy = held;
        // Adds the copy's own share, so two holders now own the block. The function may consume
        // the copy's share but must not write to cells that held still shows.
        referencepoint(&copy);
        run(f, copy);
        // This requires a new block for a shared argument, so check does not suit the rounding
        // functions with a purely integer argument: they hand back the same block, as
        // RoundingLeavesAValueOfIntegersAlone shows.
        EXPECT_NE(top().data_pointer, held.data_pointer);
        // Back at one holder: the function gave up exactly the share that came with the argument.
        EXPECT_EQ(blockcount(held.data_pointer), 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(matches(top().data_pointer[i], expected)) << "new block";
            EXPECT_TRUE(matches(held.data_pointer[i], argument)) << "the other holder's value";
            // Different cells are not enough for octonions. Their component blocks must differ as
            // well, or changing or releasing one value would reach into the other.
            if (expected.type == OCTONION) {
                EXPECT_NE(top().data_pointer[i].Subarray.pointer, held.data_pointer[i].Subarray.pointer);
            }
        }
        drop();
        dereferencepoint(&held);
    }
};

// One row of a rule table. Argument and expected value carry subtype and subdetail too, so a row
// fixes the qualifiers that survive as well as the number.
struct rulecase {
    monadic f;
    item argument, expected;
};

// ---------------------------------------------------------------------------
// Element rules, family by family.

class MonadicRules : public MonadicTemplate {
protected:
    void table(std::initializer_list<rulecase> cases) {
        for (const rulecase& c : cases) check(c.f, c.argument, c.expected);
    }
};

// Signum takes the sign of the first component that is not zero: Quat(0, 0, -1, 5) gives -1. Polar
// values work on their size and angles: negative turns Cx(2, 0) by pi and keeps the 2, and
// direction sets the 5 of Cx(5, 0.3) to 1 and keeps the angle. The smallest 32-bit integer has no
// positive counterpart, so its _BINARY_ negation is itself.
TEST_F(MonadicRules, SignAndSize) {
    std::array<double, 8> ones{1, 1, 1, 1, 1, 1, 1, 1};
    // Eight ones have size sqrt(8), so direction must scale each of them to 1/sqrt(8), about
    // 0.354.
    const double h8 = 1 / std::sqrt(8.0);
    table({
        {conjugate, Int(5, _BOOLEAN_, _PROBABLE_), Int(5, _BOOLEAN_, _PROBABLE_)},
        {conjugate, Real(-0.0), Real(-0.0)},
        {conjugate, Cx(3, 4, _GENERIC_), Cx(3, -4, _NUMBER_)},
        {conjugate, Cx(3, 4, _POLAR_), Cx(3, -4, _POLAR_)},
        {conjugate, Quat(1, 2, 3, 4, _CARTESIAN_), Quat(1, -2, -3, -4, _CARTESIAN_)},
        {conjugate, Octo({1, 2, 3, 4, 5, 6, 7, 8}), Octo({1, -2, -3, -4, -5, -6, -7, -8})},

        {negative, Char(1, _BINARY_), Char(255, _BINARY_)},
        {negative, Int(5, _GENERIC_, _r_), Int(-5, _NUMBER_)},
        {negative, Int(5, _BINARY_), Int(-5, _BINARY_)},
        {negative, Int(-2147483647 - 1, _BINARY_), Int(-2147483647 - 1, _BINARY_)},
        {negative, Real(0.0), Real(-0.0)},
        {negative, Real(nan, _LOGICAL_), Real(nan, _NUMBER_)},
        {negative, Cx(2, 0, _POLAR_), Cx(2, pi, _POLAR_)},
        {negative, Cx(1, -2, _GENERIC_), Cx(-1, 2, _NUMBER_)},
        {negative, Quat(1, -2, 3, 0, _CARTESIAN_), Quat(-1, 2, -3, -0.0, _CARTESIAN_)},
        {negative, Octo(ones), Octo({-1, -1, -1, -1, -1, -1, -1, -1})},

        {signum, Int(-7), Int(-1)},
        {signum, Real(2.5, _BOOLEAN_, _r_ | _DEG_), Int(1, _NUMBER_, _DEG_)},
        {signum, Real(-0.0), Int(0)},
        {signum, Real(nan), Int(0)},
        {signum, Cx(0, -2), Int(-1)},
        {signum, Cx(0, 2), Int(1)},
        {signum, Cx(2, pi, _POLAR_), Int(-1)},
        {signum, Quat(0, 0, 0, 0), Int(0)},
        {signum, Quat(0, 0, -1, 5), Int(-1)},
        {signum, Octo({0, 0, 0, 0, 0, 0, 0, 3}), Int(1)},

        {direction, Int(-4, _BINARY_), Int(-1, _BINARY_)},
        {direction, Real(-2.5), Int(-1)},
        {direction, Real(nan), Int(0)},
        {direction, Cx(3, 4), Cx(0.6, 0.8)},
        {direction, Cx(3, 4, _CARTESIAN_), Cx(0.6, 0.8, _CARTESIAN_)},
        {direction, Cx(5, 0.3, _POLAR_, _DEG_), Cx(1, 0.3, _POLAR_, _DEG_)},
        {direction, Cx(0, 0), Cx(nan, nan)},
        {direction, Octo({4, 0.1, 0.2, 0, 0, 0, 0, 0}, _POLAR_), Octo({1, 0.1, 0.2, 0, 0, 0, 0, 0}, _POLAR_)},
        {direction, Octo(ones, _LOGICAL_), Octo({h8, h8, h8, h8, h8, h8, h8, h8}, _NUMBER_)},

        {magnitude, Int(-7), Int(7)},
        {magnitude, Real(-0.0, _BOOLEAN_), Real(0.0)},
        {magnitude, Cx(3, 4), Real(5)},
        {magnitude, Cx(2, 1, _POLAR_), Real(2)},
        {magnitude, Quat(1, 1, 1, -1), Real(2)},
        {magnitude, Octo(ones), Real(std::sqrt(8.0))},
    });
}

// The reciprocal is the conjugate over the squared size: for Cx(3, 4) that is 3/25 = 0.12 and
// -4/25 = -0.16. The result type may depend on the value: a quaternion or octonion without
// imaginary parts has no axis to keep, so its exponential is a REAL, and its logarithm a REAL for
// 1 but Cx(0, pi) for -1.
TEST_F(MonadicRules, ReciprocalExponentialLogarithm) {
    const double e = std::exp(1.0);
    table({
        {reciprocal, Int(4, _BOOLEAN_, _r_), Real(0.25, _BOOLEAN_)},
        {reciprocal, Int(0), Real(inf)},
        {reciprocal, Real(-0.0), Real(-inf)},
        {reciprocal, Cx(3, 4), Cx(0.12, -0.16)},
        {reciprocal, Cx(2, 1, _POLAR_), Cx(0.5, -1, _POLAR_)},
        {reciprocal, Quat(1, 1, 1, 1), Quat(0.25, -0.25, -0.25, -0.25)},
        {reciprocal, Quat(2, pi, 0, 0, _POLAR_), Quat(0.5, pi, 0, 0, _POLAR_)},
        {reciprocal, Octo({0, 0, 0, 0, 0, 0, 0, 2}, _CARTESIAN_), Octo({0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.5}, _CARTESIAN_)},

        {exponential, Int(0, _BOOLEAN_), Real(1)},
        {exponential, Real(1, _GENERIC_, NAMED), Real(e)},
        {exponential, Cx(0, pi), Cx(-1, 0)},
        {exponential, Cx(1, 0, _CARTESIAN_), Cx(e, 0, _CARTESIAN_)},
        {exponential, Quat(1, 0, 0, 0, _LOGICAL_), Real(e)},
        {exponential, Quat(0, pi / 2, 0, 0), Quat(0, 1, 0, 0)},
        {exponential, Octo({0, 0, 0, 0, 0, 0, 0, 0}), Real(1)},
        {exponential, Octo({0, 0, 0, 0, 0, 0, 0, pi}), Octo({-1, 0, 0, 0, 0, 0, 0, 0})},

        {naturallog, Int(0), Real(-inf)},
        {naturallog, Real(-1), Real(nan)},
        {naturallog, Real(e), Real(1)},
        {naturallog, Cx(-1, 0), Cx(0, pi)},
        {naturallog, Cx(e, 0, _POLAR_), Cx(1, 0, _POLAR_)},
        {naturallog, Quat(-1, 0, 0, 0), Cx(0, pi)},
        {naturallog, Quat(1, 0, 0, 0, _CARTESIAN_), Real(0)},
        {naturallog, Quat(0, 1, 0, 0), Quat(0, pi / 2, 0, 0)},
        {naturallog, Octo({-1, 0, 0, 0, 0, 0, 0, 0}), Cx(0, pi)},
        {naturallog, Octo({0, 0, 0, 0, 0, 0, 0, 1}), Octo({0, 0, 0, 0, 0, 0, 0, pi / 2})},
    });
}

TEST_F(MonadicRules, Rounding) {
    table({
        {flooring, Real(2.7), Int(2)},
        {flooring, Real(-2.5, _LOGICAL_, FIXED), Int(-3, _LOGICAL_)},
        {flooring, Real(3e9), Real(3e9)},
        {flooring, Real(1073741823.5), Int(1073741823)},
        {flooring, Real(-1073741824.5), Real(-1073741825)},
        {flooring, Real(nan), Real(nan)},
        {flooring, Real(-inf), Real(-inf)},
        {flooring, Cx(1.5, 1.5), Cx(2, 1)},
        {flooring, Cx(1.2, 1.3), Cx(1, 1)},
        {flooring, Cx(1.4, 1.7, _POLAR_), Cx(1, 2, _POLAR_)},
        {flooring, Quat(0.5, 0.5, 0.1, 0.1), Quat(1, 0, 0, 0)},
        {flooring, Quat(0.3, 0.3, 0.2, 0.1), Quat(0, 0, 0, 0)},
        {flooring, Octo({0.5, 0.1, 0.1, 0.1, 0.1, 0.6, 0.1, 0.1}), Octo({0, 0, 0, 0, 0, 1, 0, 0})},

        {ceiling, Real(2.1), Int(3)},
        {ceiling, Real(-0.5), Int(0)},
        {ceiling, Cx(1.5, 1.5), Cx(1, 2)},
        {ceiling, Cx(1.2, -1.3), Cx(1, -1)},
        {ceiling, Quat(0.5, 0.5, 0.5, 0.5), Quat(0, 1, 1, 1)},

        {Truncate, Real(-2.7), Int(-2)},
        {Truncate, Real(2.7), Int(2)},
        {Truncate, Real(-5e9), Real(-5e9)},
        {Truncate, Real(nan), Real(nan)},
        {Truncate, Cx(-1.5, 2.5), Cx(-1, 2)},
        {Truncate, Octo({-0.5, 0.5, 1.5, -1.5, 0, 0, 0, 9.9}), Octo({-0.0, 0, 1, -1, 0, 0, 0, 9})},
    });
}

// Integers are already whole: a value of integers alone is left exactly as it
// came (its block, its flags, its cells' qualifiers) and nothing is counted;
// in a mixed array the integer cells go through the rule like the others.
TEST_F(MonadicRules, RoundingLeavesAValueOfIntegersAlone) {
    for (monadic f : {flooring, ceiling, Truncate}) {
        pointer held = vectorof({Int(-4, _BOOLEAN_, _r_), Int(7, _BINARY_)});
        pointer copy = held;
        referencepoint(&copy);
        // The counter is global and keeps adding up, so it is cleared to make the two counts below
        // belong to these runs alone.
        operations = 0;
        run(f, copy);
        // The same block comes back although it is shared, which is sound because nothing in it is
        // written.
        EXPECT_EQ(top().data_pointer, held.data_pointer);
        EXPECT_EQ(top().type_details, held.type_details);
        EXPECT_TRUE(matches(top().data_pointer[0], Int(-4, _BOOLEAN_, _r_)));
        EXPECT_EQ(operations, 0.0);
        drop();

        pointer mixed = vectorof({Int(-4, _BOOLEAN_, _r_), Real(2.5)});
        run(f, mixed);
        // In the mixed walk the integer keeps its number, but Truncate drops the _r_ qualifier
        // while flooring and ceiling keep it.
        EXPECT_TRUE(matches(top().data_pointer[0], Int(-4, _BOOLEAN_, f == Truncate ? 0 : _r_)));
        // Both cells count, including the integer that was already whole.
        EXPECT_EQ(operations, 2.0);
        drop();
        dereferencepoint(&held);
    }
}

// Factorial is gamma(x + 1): 0.5 gives sqrt(pi)/2 = 0.886..., and 2.5 gives 2.5 * 1.5 = 3.75 times
// that. 12! = 479001600 still fits 32 bits, while 13! = 6227020800 does not and becomes a REAL. In
// Cx(3, 1e-16) the imaginary part lies below the #CT of 1e-15, so 3! = 6 is taken. Pitimes scales
// only the size of a polar value.
TEST_F(MonadicRules, PiTimesAndFactorial) {
    table({
        {pitimes, Int(1), Real(pi)},
        {pitimes, Int(1, _BOOLEAN_, _r_ | _PROBABLE_), Real(pi, _BOOLEAN_, _PROBABLE_)},
        {pitimes, Cx(2, 1, _POLAR_), Cx(2 * pi, 1, _POLAR_)},
        {pitimes, Cx(1, 2), Cx(pi, 2 * pi)},
        {pitimes, Octo({1, 1, 1, 1, 1, 1, 1, 1}, _POLAR_), Octo({pi, 1, 1, 1, 1, 1, 1, 1}, _POLAR_)},

        {factorial, Int(0), Int(1)},
        {factorial, Int(12, _BOOLEAN_, _r_), Int(479001600)},
        {factorial, Int(13), Real(6227020800.0)},
        {factorial, Real(4), Real(24)},
        {factorial, Real(2.5), Real(3.75 * 0.886226925452758)},
        {factorial, Real(0.5), Real(0.886226925452758)},
        {factorial, Real(-1.5), Real(-3.544907701811032)},
        {factorial, Real(1e20), Real(inf)},
        {factorial, Cx(3, 1e-16, _POLAR_), Cx(6, 0)},
        {factorial, Cx(2, 0.5, _CARTESIAN_), Cx(1.7024242771188996739, 0.85317160381653221046)},
    });
}

// Not is 1 - x, held to 0..1 for plain numbers: 0.25 gives 0.75 and 1.5 gives 0. The quaternion
// marked _LOGICAL_ and the octonion marked _BOOLEAN_ are not held, so 2 becomes -1; _BINARY_
// integers and characters have their bits flipped instead. A blank is false, other plain
// characters true. Real degrees strictly between 0 and 1 are left out for probably, and an
// unmarked 0.5 for boolean, because their outcome is random.
TEST_F(MonadicRules, TruthValues) {
    table({
        {Not, Int(1, _BOOLEAN_), Int(0, _BOOLEAN_)},
        {Not, Int(5), Int(0, _BOOLEAN_)},
        {Not, Int(-3, _NUMBER_, NAMED), Int(1, _BOOLEAN_)},
        {Not, Int(0x0F0F0F0F, _BINARY_, _DEG_), Int(~0x0F0F0F0F, _BINARY_, _DEG_)},
        {Not, Char('a'), Int(0, _BOOLEAN_)},
        {Not, Char(' '), Int(1, _BOOLEAN_)},
        {Not, Char(0x0F, _BINARY_), Char(0xF0, _BINARY_)},
        {Not, Real(0.25), Real(0.75, _LOGICAL_)},
        {Not, Real(1.5), Real(0, _LOGICAL_)},
        {Not, Real(-0.5), Real(1, _LOGICAL_)},
        {Not, Cx(0.25, 2, _BOOLEAN_), Cx(0.75, 0, _LOGICAL_)},
        {Not, Quat(2, 0.5, 0, 1, _LOGICAL_), Quat(-1, 0.5, 1, 0, _LOGICAL_)},
        {Not, Quat(2, 0.5, 0, 1), Quat(0, 0.5, 1, 0, _LOGICAL_)},
        {Not, Octo({2, 0, 0, 0, 0, 0, 0, 0}, _BOOLEAN_), Octo({-1, 1, 1, 1, 1, 1, 1, 1}, _BOOLEAN_)},

        {boolean, Char(' '), Int(0, _BOOLEAN_)},
        {boolean, Char('!', _GENERIC_, _PROBABLE_), Int(1, _BOOLEAN_)},
        {boolean, Char(0, _BINARY_), Int(0, _BOOLEAN_)},
        {boolean, Char(2, _BINARY_), Int(1, _BOOLEAN_)},
        {boolean, Int(7), Int(1, _BOOLEAN_)},
        {boolean, Int(-7, _NUMBER_, _r_), Int(0, _BOOLEAN_)},
        {boolean, Int(9, _BOOLEAN_), Int(9, _BOOLEAN_)},
        {boolean, Real(0.49), Int(0, _BOOLEAN_)},
        {boolean, Real(0.51), Int(1, _BOOLEAN_)},
        {boolean, Real(0.5, _BOOLEAN_), Real(0.5, _BOOLEAN_)},
        {boolean, Cx(0.2, 3), Cx(0, 1, _BOOLEAN_)},
        {boolean, Octo({1, 0.5, 0, 0, 0, 0, 0, 0}, _BOOLEAN_, NAMED), Octo({1, 0.5, 0, 0, 0, 0, 0, 0}, _BOOLEAN_)},

        {logical, Char('a'), Int(1, _BOOLEAN_)},
        {logical, Int(3), Int(1, _BOOLEAN_)},
        {logical, Real(1.7), Real(1, _LOGICAL_)},
        {logical, Real(-2), Real(0, _LOGICAL_)},
        {logical, Real(0.3, _NUMBER_, _r_), Real(0.3, _LOGICAL_)},
        {logical, Real(7, _BOOLEAN_), Real(7, _BOOLEAN_)},
        {logical, Cx(2, -1), Cx(1, 0, _LOGICAL_)},
        {logical, Quat(2, 0, 0, 0, _LOGICAL_), Quat(2, 0, 0, 0, _LOGICAL_)},
        {logical, Octo({2, 0, 0, 0, 0, 0, 0, 0}, _BOOLEAN_), Octo({2, 0, 0, 0, 0, 0, 0, 0}, _LOGICAL_)},

        {probably, Char('a', _BINARY_), Int(1, _BOOLEAN_)},
        {probably, Int(2, _NUMBER_, _PROBABLE_), Int(1, _BOOLEAN_)},
        {probably, Int(0), Int(0, _BOOLEAN_)},
        {probably, Real(0), Int(0, _BOOLEAN_, _PROBABLE_)},
        {probably, Real(1.5, _LOGICAL_, NAMED), Int(1, _BOOLEAN_, _PROBABLE_)},
        {probably, Cx(-1, 1), Cx(0, 1, _BOOLEAN_, _PROBABLE_)},
    });
}

// A matching subtype can decide the answer without a look at the number: Real(0.5, _BOOLEAN_) is
// boolean and Real(7, _LOGICAL_ | _BINARY_) is logical, though Int(2, _LOGICAL_) is not. Otherwise
// all components must qualify, and a NaN fails. For octonions the predicates that ask only about
// the subtype answer with _NUMBER_ instead of _BOOLEAN_.
TEST_F(MonadicRules, Predicates) {
    table({
        {isboolean, Int(1), Int(1, _BOOLEAN_)},
        {isboolean, Int(2), Int(0, _BOOLEAN_)},
        {isboolean, Int(-1, _NUMBER_, NAMED), Int(0, _BOOLEAN_)},
        {isboolean, Real(1.0), Int(1, _BOOLEAN_)},
        {isboolean, Real(0.5), Int(0, _BOOLEAN_)},
        {isboolean, Real(0.5, _BOOLEAN_), Int(1, _BOOLEAN_)},
        {isboolean, Cx(1, 0), Int(1, _BOOLEAN_)},
        {isboolean, Cx(1, 0.5), Int(0, _BOOLEAN_)},
        {isboolean, Char(1, _BINARY_), Int(1, _BOOLEAN_)},
        {isboolean, Char(2, _BINARY_), Int(0, _BOOLEAN_)},
        {isboolean, Char(1), Int(0, _BOOLEAN_)},
        {isboolean, Octo({1, 0, 1, 0, 1, 0, 1, 0}), Int(1, _BOOLEAN_)},

        {islogical, Real(0.5), Int(1, _BOOLEAN_)},
        {islogical, Real(1.5), Int(0, _BOOLEAN_)},
        {islogical, Real(7, _LOGICAL_ | _BINARY_), Int(1, _BOOLEAN_)},
        {islogical, Real(nan), Int(0, _BOOLEAN_)},
        {islogical, Int(2), Int(0, _BOOLEAN_)},
        {islogical, Int(2, _LOGICAL_), Int(0, _BOOLEAN_)},
        {islogical, Char('a'), Int(0, _BOOLEAN_)},
        {islogical, Quat(0.5, 0, 1, nan), Int(0, _BOOLEAN_)},
        {islogical, Quat(0.5, 0, 1, 0.9), Int(1, _BOOLEAN_)},

        {isbinary, Int(5, _BINARY_), Int(1, _BOOLEAN_)},
        {isbinary, Real(5), Int(0, _BOOLEAN_)},
        {isbinary, Cx(1, 1, _BINARY_), Int(0, _BOOLEAN_)},
        {isbinary, Octo({1, 1, 1, 1, 1, 1, 1, 1}, _BINARY_), Int(0, _NUMBER_)},

        {isnumber, Int(5), Int(1, _BOOLEAN_)},
        {isnumber, Real(5, _BOOLEAN_), Int(0, _BOOLEAN_)},
        {isnumber, Octo({1, 1, 1, 1, 1, 1, 1, 1}), Int(1, _NUMBER_)},

        {iscartesian, Cx(1, 1, _CARTESIAN_), Int(1, _BOOLEAN_)},
        {iscartesian, Cx(1, 1, _POLAR_), Int(0, _BOOLEAN_)},
        {iscartesian, Int(3, _CARTESIAN_), Int(0, _BOOLEAN_)},
        {ispolar, Cx(1, 1, _POLAR_), Int(1, _BOOLEAN_)},
        {ispolar, Quat(1, 1, 1, 1, _CARTESIAN_), Int(0, _BOOLEAN_)},
        {ispolar, Real(1, _POLAR_), Int(0, _BOOLEAN_)},
        {ispolar, Octo({1, 1, 1, 1, 1, 1, 1, 1}, _POLAR_), Int(1, _NUMBER_)},
    });
}

// For a complex cell the result is the sum of both parts less 1, not below 0, with unmarked parts
// first held to 0..1: (2, 0.5) gives 1 + 0.5 - 1 = 0.5, while the same pair marked _LOGICAL_ gives
// 1.5. The NaN rows show which components count: the fourth of a quaternion and the last three of
// an octonion do not affect the result.
TEST_F(MonadicRules, Contradiction) {
    table({
        {contradiction, Char('a'), Int(0, _BOOLEAN_)},
        {contradiction, Int(1, _BOOLEAN_, NAMED | _DEG_), Int(0, _BOOLEAN_, _DEG_)},
        {contradiction, Real(nan), Int(0, _BOOLEAN_)},
        {contradiction, Cx(0.5, 0.5), Real(0, _LOGICAL_)},
        {contradiction, Cx(1, 0), Real(0, _LOGICAL_)},
        {contradiction, Cx(2, 0.5), Real(0.5, _LOGICAL_)},
        {contradiction, Cx(2, 0.5, _LOGICAL_), Real(1.5, _LOGICAL_)},
        {contradiction, Cx(1, 1, _BOOLEAN_, _PROBABLE_), Real(1, _BOOLEAN_, _PROBABLE_)},
        {contradiction, Quat(1, 1, 1, 1, _BOOLEAN_), Real(1, _LOGICAL_)},
        {contradiction, Quat(1, 1, 1, nan), Real(1, _LOGICAL_)},
        {contradiction, Quat(nan, 1, 1, 1), Real(nan, _LOGICAL_)},
        {contradiction, Octo({1, 1, 1, 1, 1, nan, nan, nan}), Real(1, _LOGICAL_)},
        {contradiction, Octo({1, 1, 1, 1, nan, nan, nan, nan}), Real(nan, _LOGICAL_)},
        {contradiction, Octo({1, 1, 1, 1, 0, 0, 0, 0}), Real(0, _LOGICAL_)},
    });
}

// Polar and cartesian compute only when the value is marked as the opposite form. Cx(1, 1,
// _CARTESIAN_) becomes (sqrt(2), pi/4), but marked _NUMBER_ it is merely relabelled and keeps (1,
// 1). Deg and rad set or clear the _DEG_ mark and leave the angles as they are.
TEST_F(MonadicRules, Converters) {
    const double r2 = std::sqrt(2.0);
    table({
        {binary, Char('A'), Char('A', _BINARY_)},
        {binary, Int(5, _BOOLEAN_, _PROBABLE_), Int(5, _BINARY_, _PROBABLE_)},
        {binary, Real(2.5), Real(2.5, _BINARY_)},

        {number, Char('A', _BINARY_, _PROBABLE_), Int(65, _BOOLEAN_)},
        {number, Real(2.5, _BINARY_, _PROBABLE_ | NAMED), Real(2.5, _NUMBER_)},
        {number, Cx(2, 1, _POLAR_, _DEG_), Cx(2, 1, _NUMBER_)},
        {number, Octo({1, 2, 3, 4, 5, 6, 7, 8}, _LOGICAL_, _DEG_), Octo({1, 2, 3, 4, 5, 6, 7, 8}, _NUMBER_)},

        {polar, Int(3), Int(3)},
        {polar, Cx(1, 1, _CARTESIAN_, _DEG_), Cx(r2, pi / 4, _POLAR_, _DEG_)},
        {polar, Cx(1, 1, _NUMBER_), Cx(1, 1, _POLAR_)},
        {polar, Cx(1, 1, _POLAR_), Cx(1, 1, _POLAR_)},
        {polar, Octo({0, 0, 0, 0, 0, 0, 0, 2}, _CARTESIAN_), Octo({2, pi / 2, pi / 2, pi / 2, pi / 2, pi / 2, pi / 2, pi / 2}, _POLAR_)},

        {cartesian, Real(3, _POLAR_), Real(3, _POLAR_)},
        {cartesian, Cx(2, pi / 2, _POLAR_), Cx(0, 2, _CARTESIAN_)},
        {cartesian, Cx(2, pi / 2, _NUMBER_), Cx(2, pi / 2, _CARTESIAN_)},
        {cartesian, Quat(2, pi / 2, 0, 0, _POLAR_), Quat(0, 2, 0, 0, _CARTESIAN_)},

        {deg, Cx(2, 1, _POLAR_), Cx(2, 1, _POLAR_, _DEG_)},
        {deg, Real(1), Real(1)},
        {rad, Quat(1, 2, 3, 4, _POLAR_, _DEG_ | _PROBABLE_), Quat(1, 2, 3, 4, _POLAR_, _PROBABLE_)},
        {rad, Octo({1, 2, 3, 4, 5, 6, 7, 8}, _POLAR_, _DEG_), Octo({1, 2, 3, 4, 5, 6, 7, 8}, _POLAR_)},
    });
}

// ---------------------------------------------------------------------------
// Refusals: the number in a homogeneous array and in a mixed one, and the
// argument left as it was.

TEST_F(MonadicTemplate, Refusals) {
    // Two numbers per row, because the homogeneous walk and the mixed walk may report a type
    // without a rule differently: factorial of a quaternion is 991 in one and 994 in the other.
    // Where the rule itself refuses the value, as with 36 for a negative whole number, both agree.
    struct {
        monadic f;
        item argument;
        int homogeneous, mixed;
    } cases[] = {
        {conjugate, Char('a'), 994, 994},   {negative, Char('a'), 164, 164},
        {negative, Char('a', _BOOLEAN_), 164, 164},
        {factorial, Quat(1, 0, 0, 0), 991, 994}, {factorial, Octo({1}), 991, 994},
        {factorial, Char('a'), 994, 994},   {factorial, Int(-1), 36, 36},
        {factorial, Real(-2), 36, 36},      {factorial, Cx(-3, 1e-16), 36, 36},
        {binary, Cx(1, 1), 991, 994},       {binary, Octo({1}), 991, 994},
        {number, Char('a'), 811, 811},      {isbinary, Char(1, _BINARY_), 994, 994},
        {isnumber, Char('a'), 994, 994},    {polar, Char('a'), 994, 994},
        {cartesian, Char('a'), 994, 994},   {rad, Char('a'), 994, 994},
        {pitimes, Char('a'), 994, 994},     {magnitude, Char('a'), 994, 994},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.argument.type << " expected " << c.homogeneous);
        pointer v = vectorof({c.argument, c.argument});
        // A plain copy of the descriptor without a reference, kept to show that block and flags
        // are unchanged after the refusal.
        pointer before = v;
        EXPECT_EQ(refusal(c.f, v), c.homogeneous);
        EXPECT_EQ(top().data_pointer, before.data_pointer);
        EXPECT_EQ(top().type_details, before.type_details);
        EXPECT_TRUE(matches(top().data_pointer[0], c.argument));
        drop();

        // Shared, so that the refusal finds a new block to give up.
        pointer held = vectorof({Int(2), c.argument});
        pointer copy = held;
        referencepoint(&copy);
        EXPECT_EQ(refusal(c.f, copy), c.mixed);
        EXPECT_EQ(top().data_pointer, held.data_pointer);
        // Still two holders: a refused call must not give up the argument's share, since the value
        // stays in the slot and is released by the drop that follows.
        EXPECT_EQ(blockcount(held.data_pointer), 2);
        drop();
        dereferencepoint(&held);
    }
}

TEST_F(MonadicTemplate, CellTypesWithoutAnyRule) {
    // Built field by field, because the item builders above offer no character of this type.
    data unicode{};
    unicode.Unicode.type = UNI_CODE;
    unicode.Unicode.character = 0x263A;
    EXPECT_EQ(refusal(Not, makevalue({unicode, unicode})), 994);
    drop();
    EXPECT_EQ(refusal(Not, makevalue({make(Int(1)), unicode})), 994);
    drop();

    // A nested cell in a value not marked STRUCTURED.
    pointer v = makevalue({nested(vectorof({Int(1)}))});
    // With the flag cleared the value passes for an ordinary homogeneous one, so the walk meets a
    // SUBARRAY cell it has no rule for and reports 991. The flag is put back below, so that the
    // value is released as what it really is.
    v.type_details &= ~STRUCTURED;
    EXPECT_EQ(refusal(negative, v), 991);
    top().type_details |= STRUCTURED;
    drop();

    // Code is not data.
    pointer code{};
    // This descriptor has no blocks, so it needs no drop after the refusal.
    code.rank = FUNCTION;
    code.type_details = ISFUNCTION;
    EXPECT_EQ(refusal(negative, code), 994);
}

// A value that alone holds its block, refused at a cell after the first (a
// mixed array, a rule that refuses a value): it is as it was, and nothing is
// recorded as half-changed.
TEST_F(MonadicTemplate, ARefusalPartWayLeavesTheValueAsItWas) {
    // The first cell could have become 0.5 before the character was reached. It must still be the
    // integer 2, and the flags must still describe the argument, not the part of the result
    // already made.
    EXPECT_EQ(refusal(reciprocal, vectorof({Int(2), Char('a'), Int(4)})), 994);
    EXPECT_TRUE(matches(top().data_pointer[0], Int(2)));
    EXPECT_EQ(top().type_details & (KINDS | COMPLEXED), HASINTEGER | HASASCII | COMPLEXED);
    drop();

    // 13! would have been a REAL, so a write to the argument before the refusal at -1 would show
    // both in the second cell and in the flags.
    EXPECT_EQ(refusal(factorial, vectorof({Int(3), Int(13), Int(-1)})), 36);
    EXPECT_TRUE(matches(top().data_pointer[1], Int(13)));
    EXPECT_EQ(top().type_details & (KINDS | COMPLEXED), HASINTEGER);
    drop();
    EXPECT_EQ(takehalfchanged(&stack[0], &stack[2]), nullptr);
}

// An interrupt between two stretches of a walk in place: the cells done stay,
// the flags describe them, and the value is recorded as half-changed, for the
// level-0 exit to discard.
TEST_F(MonadicTemplate, AnInterruptPartWayThroughAWalkInPlaceIsRecorded) {
    // Long enough to need more than one stretch of the walk, so that the first cell is done and
    // the last one is not when the interrupt is noticed.
    pointer v = makevalue(std::vector<data>(40000, make(Real(2))));
    data* block = v.data_pointer;
    // Set before the call, yet the first stretch is still carried out: this walk looks at the flag
    // only between stretches, not before the first.
    interrupt_pending = SIGINT;
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(run(negative, v), ErrorJump);
    ::testing::internal::GetCapturedStdout();
    // The raised interrupt leaves this global set, and no level-0 exit runs here to clear it, so
    // the test resets it for those that follow.
    A_Problem = 0;
    EXPECT_EQ(top().data_pointer, block);
    EXPECT_TRUE(matches(top().data_pointer[0], Real(-2)));
    EXPECT_TRUE(matches(top().data_pointer[39999], Real(2)));
    EXPECT_EQ(top().type_details & (KINDS | COMPLEXED), HASREAL);
    // The record names the stack slot, not the data block, and is looked up within a range of
    // slots that includes top().
    EXPECT_EQ(takehalfchanged(&stack[0], &stack[2]), &top());
    drop();
}

// A new block abandoned half-way gives back the octonion blocks and nested
// results already made (checked by the block count of the fixture).
TEST_F(MonadicTemplate, AnAbandonedNewBlockIsGivenBack) {
    pointer inner = vectorof({Real(0.5), Real(-0.5)});
    // The order matters: the character comes last, so that the refusal finds an octonion block, a
    // nested result and a second octonion block already made in the new block.
    pointer held = makevalue({make(Octo({1, 2})), nested(inner), make(Octo({3})), make(Char('a'))});
    pointer copy = held;
    referencepoint(&copy);
    EXPECT_EQ(refusal(negative, copy), 164);
    EXPECT_EQ(top().data_pointer, held.data_pointer);
    drop();
    EXPECT_TRUE(matches(holderof(held.data_pointer[1]).data_pointer[0], Real(0.5)));
    dereferencepoint(&held);
}

// ---------------------------------------------------------------------------
// The template: storage, flags, nesting, counts.

TEST_F(MonadicTemplate, ResultKindsAndTheMixedFlag) {
    // An integer, a real and a complex go in, but signum makes integers of them all, so the mixed
    // flag has to disappear.
    run(signum, vectorof({Int(3), Real(-2.5), Cx(0, 1)}));
    EXPECT_EQ(top().type_details & (KINDS | COMPLEXED), HASINTEGER);
    drop();

    // The opposite case: integers alone go in, but 3! = 6 stays an integer and 13! does not, so
    // the result has to be flagged as mixed.
    run(factorial, vectorof({Int(3), Int(13)}));
    EXPECT_EQ(top().type_details & (KINDS | COMPLEXED), HASINTEGER | HASREAL | COMPLEXED);
    EXPECT_TRUE(matches(top().data_pointer[0], Int(6)));
    EXPECT_TRUE(matches(top().data_pointer[1], Real(6227020800.0)));
    drop();

    // In a mixed array an octonion may come back as a REAL or a COMPLEX.
    run(naturallog, vectorof({Octo({-1}), Octo({1}), Octo({1, 1})}));
    EXPECT_EQ(top().type_details & (KINDS | COMPLEXED), HASCOMPLEX | HASREAL | HASOCTONION | COMPLEXED);
    drop();

    pointer v = vectorof({Int(1), Int(2)});
    // Flags that say nothing about the cell kinds must pass through unchanged, which is why the
    // whole word is compared here and not the masked part.
    v.type_details |= ISPROBABLE | GLOBAL;
    run(negative, v);
    EXPECT_EQ(top().type_details, ISVECTOR | HASINTEGER | ISPROBABLE | GLOBAL);
    drop();
}

TEST_F(MonadicTemplate, SharedAndPermanentBlocksAreNeverWritten) {
    pointer v = vectorof({Real(1.5), Real(-2)});
    data* permanent = v.data_pointer;
    makepermanent(permanent);
    run(flooring, v);
    EXPECT_NE(top().data_pointer, permanent);
    // A permanent block shows a count of -1. It must keep that count, since taking a share off it
    // would turn it into an ordinary block.
    EXPECT_EQ(blockcount(permanent), -1);
    EXPECT_TRUE(matches(permanent[0], Real(1.5)));
    EXPECT_TRUE(matches(top().data_pointer[1], Int(-2)));
    EXPECT_EQ(top().shape_pointer, v.shape_pointer);
    drop();   // the result took over the argument's share of the shape block
    // Reference counting does not release a permanent block, so the test frees it by hand to
    // satisfy the block count of the fixture.
    freeblock(permanent);
}

TEST_F(MonadicTemplate, CountsTheElementOperations) {
    operations = 0;
    run(negative, vectorof({Int(1), Int(2), Int(3)}));
    drop();
    run(negative, makevalue({nested(vectorof({Int(1), Int(2)})), make(Int(3))}));
    drop();
    // Three for the flat vector, two for the cells of the outer array and two for the nested
    // vector: a nested cell counts once itself, besides its own elements.
    EXPECT_EQ(operations, 3 + 2 + 2);
}

TEST_F(MonadicTemplate, EmptyValuesPassUnchanged) {
    pointer empty = makevalue({});
    pointer before = empty;
    run(reciprocal, empty);
    // The comparison covers the whole descriptor, so flags and shape must survive too, not just
    // the element count.
    EXPECT_EQ(std::memcmp(&top(), &before, sizeof(pointer)), 0);
    drop();

    // An empty nested value inside an array.
    pointer outer = makevalue({nested(makevalue({})), make(Int(4))});
    run(reciprocal, outer);
    pointer& inner = holderof(top().data_pointer[0]);
    EXPECT_EQ(inner.elements, 0u);
    EXPECT_EQ(inner.data_pointer, nullptr);
    EXPECT_TRUE(inner.type_details & ISEMPTY);
    EXPECT_TRUE(matches(top().data_pointer[1], Real(0.25)));
    drop();
}

// A nested value is rewritten into a new block of its own, as the array that
// holds it is, which the argument's block then gives up.
TEST_F(MonadicTemplate, NestedValuesAreBuiltAside) {
    pointer inner = vectorof({Int(2), Int(4), Int(8)});
    pointer outer = makevalue({make(Int(4)), nested(inner)});
    run(reciprocal, outer);
    EXPECT_EQ(top().type_details & (KINDS | COMPLEXED | STRUCTURED), HASREAL | STRUCTURED);
    const data& cell = top().data_pointer[1];
    EXPECT_EQ(cell.head.type, SUBARRAY);
    pointer& result = holderof(cell);
    EXPECT_EQ(result.rank, 1);
    EXPECT_EQ(result.elements, 3u);
    // The shape does not change, so the new nested descriptor keeps the old shape block. The local
    // inner serves only as a record of addresses, as its data block has been given up by now.
    EXPECT_EQ(result.shape_pointer, inner.shape_pointer);
    EXPECT_NE(result.data_pointer, inner.data_pointer);
    EXPECT_EQ(result.type_details & (KINDS | COMPLEXED), HASREAL);
    EXPECT_TRUE(matches(result.data_pointer[2], Real(0.125)));
    drop();
}

TEST_F(MonadicTemplate, NestedValuesOfASharedArray) {
    pointer inner = vectorof({Octo({1, 1}), Octo({2})});
    pointer held = makevalue({nested(inner), make(Cx(3, 4))});
    pointer copy = held;
    referencepoint(&copy);
    run(conjugate, copy);
    pointer& result = holderof(top().data_pointer[0]);
    EXPECT_NE(result.data_pointer, inner.data_pointer);
    // The omitted components are zeros, and conjugation negates them, so -0.0 is expected from the
    // third component on.
    EXPECT_TRUE(matches(result.data_pointer[0], Octo({1, -1, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0})));
    EXPECT_TRUE(matches(holderof(held.data_pointer[0]).data_pointer[0], Octo({1, 1})));
    EXPECT_TRUE(matches(held.data_pointer[1], Cx(3, 4)));
    // One holder each for the outer and the inner block: the call took no lasting share of the
    // nested value and gave up only the copy's share of the outer one.
    EXPECT_EQ(blockcount(held.data_pointer), 1);
    EXPECT_EQ(blockcount(inner.data_pointer), 1);
    drop();
    dereferencepoint(&held);
}

// A pending interrupt is raised at the next nested element, and the call is
// left as a refused element leaves it.
TEST_F(MonadicTemplate, APendingInterruptIsRaisedAtANestedElement) {
    pointer held = makevalue({make(Int(1)), nested(vectorof({Int(2), Int(3)}))});
    pointer copy = held;
    referencepoint(&copy);
    // The interrupt is noticed on reaching the nested second cell, when the first has already been
    // worked out in the new block. That block must be given up and the shared argument left alone.
    interrupt_pending = SIGINT;
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(run(negative, copy), ErrorJump);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("** User interrupt. **"), std::string::npos);
    // Raising the interrupt uses it up, so the next call does not stop again.
    EXPECT_EQ(interrupt_pending, 0);
    A_Problem = 0;
    EXPECT_TRUE(matches(held.data_pointer[0], Int(1)));
    EXPECT_TRUE(matches(holderof(held.data_pointer[1]).data_pointer[1], Int(3)));
    drop();
    dereferencepoint(&held);
}

TEST_F(MonadicTemplate, NestingNeedsRoomOnTheStack) {
    stacktop = &stack[1];   // the copy may land just above the limit
    run(negative, makevalue({nested(vectorof({Int(1)}))}));
    EXPECT_TRUE(matches(holderof(top().data_pointer[0]).data_pointer[0], Int(-1)));
    drop();

    // One slot lower, the argument itself already lies above the limit, so there is no room for
    // the nested copy and the call reports 806 instead of writing past the stack.
    stacktop = &stack[0];
    EXPECT_EQ(refusal(negative, makevalue({nested(vectorof({Int(1)}))})), 806);
    drop();
}

// Octonion blocks: released in place when the result is of another type,
// never touched in a shared array.
TEST_F(MonadicTemplate, OctonionBlocksFollowTheirCells) {
    // These functions turn each octonion into a single number. The vector has one holder and is
    // rewritten in place, so the component block must be released as the cell changes type;
    // afterwards nothing points to it any more.
    for (monadic f : {magnitude, signum, isboolean, islogical, contradiction}) {
        run(f, vectorof({Octo({1, 0, 1}), Octo({0, 0, 0, 0, 0, 0, 0, 1})}));
        EXPECT_NE(top().data_pointer[0].head.type, OCTONION);
        drop();   // the fixture counts what is left behind
    }
    pointer held = vectorof({Octo({3, 4})});
    pointer copy = held;
    referencepoint(&copy);
    run(magnitude, copy);
    EXPECT_TRUE(matches(top().data_pointer[0], Real(5)));
    EXPECT_TRUE(matches(held.data_pointer[0], Octo({3, 4})));
    drop();
    dereferencepoint(&held);
}

// The name of a NAMED cell goes with the cell: a new block takes its own
// reference, and a cell rewritten in place that stops being NAMED gives it up.
TEST_F(MonadicTemplate, NamesOfNamedCells) {
    pointer held = namedscalar(make(Real(0.5)), "X");
    pointer copy = held;
    referencepoint(&copy);
    run(conjugate, copy);   // keeps the cell whole, NAMED included
    EXPECT_TRUE(matches(top().data_pointer[0], Real(0.5, _NUMBER_, NAMED)));
    EXPECT_STREQ(top().data_pointer[0].Real.name_pointer, "X");
    // Both values are released one after the other. This works only if the new cell holds its own
    // reference to the name.
    drop();
    dereferencepoint(&held);

    run(negative, namedscalar(make(Real(0.5)), "Y"));   // PROPAG clears NAMED
    EXPECT_TRUE(matches(top().data_pointer[0], Real(-0.5)));
    // The pointer must be cleared together with NAMED, or the cell would still refer to a name it
    // has given up.
    EXPECT_EQ(top().data_pointer[0].Real.name_pointer, nullptr);
    drop();
}

// ---------------------------------------------------------------------------
// #CT: normalised on entry by FLOOR, CEILING and FACTORIAL.

TEST_F(MonadicTemplate, TheToleranceCellIsNormalised) {
    // Integers and hypercomplex values become a _LOGICAL_ real made from the first component and
    // held to 0..1: Int(3) gives 1.0 and Cx(0.3, 5) gives 0.3. A real keeps its subtype and is
    // only held to the range, and NaN stays NaN. A character cannot be converted and gives the
    // default 1e-15.
    struct {
        item cell;
        double value;
        uint16_t subtype;
    } cases[] = {
        {Int(3), 1.0, _LOGICAL_},           {Int(0), 0.0, _LOGICAL_},
        {Int(-2), 0.0, _LOGICAL_},          {Real(2.5, _NUMBER_), 1.0, _NUMBER_},
        {Real(-0.1, _NUMBER_), 0.0, _NUMBER_}, {Real(0.25, _NUMBER_), 0.25, _NUMBER_},
        {Real(nan, _LOGICAL_), nan, _LOGICAL_}, {Cx(0.3, 5), 0.3, _LOGICAL_},
        {Quat(4, 0, 0, 0), 1.0, _LOGICAL_},  {Octo({0.125, 9}), 0.125, _LOGICAL_},
        {Char('x'), 1e-15, _LOGICAL_},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.cell.type << " value " << c.cell.integer << " " << c.cell.part[0]);
        setct(c.cell);
        run(flooring, vectorof({Real(1.5)}));
        drop();
        const data& cell = quads[QUADCT].data_pointer[0];
        EXPECT_TRUE(matches(cell, Real(c.value, c.subtype, NAMED)));
        // The quaternion case had no name slot to copy from, so the function has to supply the
        // name when it writes the new cell.
        EXPECT_STREQ(cell.Real.name_pointer, "#CT");
        EXPECT_EQ(quads[QUADCT].type_details & (KINDS | ISSCALAR), HASREAL | ISSCALAR);
    }
}

TEST_F(MonadicTemplate, AMissingOrNestedToleranceBecomesTheDefault) {
    dereferencepoint(&quads[QUADCT]);
    // Factorial has to provide a block, the default value and the name here, and raise the element
    // count to 1, before it can read a tolerance.
    quads[QUADCT] = makevalue({}, true);   // no data block at all
    run(factorial, vectorof({Int(3)}));
    drop();
    EXPECT_TRUE(matches(quads[QUADCT].data_pointer[0], Real(1e-15, _LOGICAL_, NAMED)));
    EXPECT_STREQ(quads[QUADCT].data_pointer[0].Real.name_pointer, "#CT");
    EXPECT_EQ(quads[QUADCT].elements, 1u);

    dereferencepoint(&quads[QUADCT]);
    quads[QUADCT] = makevalue({nested(vectorof({Real(0.5)}))}, true);
    quads[QUADCT].type_details |= STRUCTURED;
    run(ceiling, vectorof({Real(1.5)}));
    drop();
    EXPECT_TRUE(matches(quads[QUADCT].data_pointer[0], Real(1e-15, _LOGICAL_, NAMED)));
}

// A variable assigned to #CT shares its block with the #CT slot: the slot
// gets a block of its own before it is normalised.
TEST_F(MonadicTemplate, ASharedToleranceIsNotRewrittenUnderItsOtherHolder) {
    pointer variable = makevalue({make(Int(3))}, true);
    dereferencepoint(&quads[QUADCT]);
    quads[QUADCT] = variable;
    // Variable and slot now hold the block together, as after an assignment, and normalising it in
    // place would turn the variable's integer 3 into a real.
    referencepoint(&quads[QUADCT]);
    run(flooring, vectorof({Cx(0.5, 0.5)}));
    drop();
    EXPECT_NE(quads[QUADCT].data_pointer, variable.data_pointer);
    // No NAMED is expected: the cell came from an unnamed variable, and normalising a valid value
    // does not add a name.
    EXPECT_TRUE(matches(quads[QUADCT].data_pointer[0], Real(1.0, _LOGICAL_)));
    EXPECT_TRUE(matches(variable.data_pointer[0], Int(3)));
    EXPECT_EQ(variable.type_details, ISSCALAR | HASINTEGER);
    EXPECT_EQ(blockcount(variable.data_pointer), 1);
    dereferencepoint(&variable);
}

// #CT pushed onto the stack shares the slot's block, name included.
TEST_F(MonadicTemplate, APushedToleranceKeepsItsValue) {
    setct(Int(3));
    pointer pushed = quads[QUADCT];
    referencepoint(&pushed);
    run(ceiling, vectorof({Real(0.5)}));
    drop();
    EXPECT_TRUE(matches(pushed.data_pointer[0], Int(3, _NUMBER_, NAMED)));
    EXPECT_TRUE(matches(quads[QUADCT].data_pointer[0], Real(1.0, _LOGICAL_, NAMED)));
    EXPECT_STREQ(quads[QUADCT].data_pointer[0].Real.name_pointer, "#CT");
    dereferencepoint(&pushed);
}

// The fractions need only come within #CT of 1 to raise a component. With 0.2 the sum 0.9 reaches
// 1 - 0.2 = 0.8 and the first 0.3 goes up; with 1e-15 it does not. Ceiling works on the negated
// point, whose fractions 0.7, 0.7, 0.8 and 0.9 add up to 3.1, so all three tolerances give the
// same answer.
TEST_F(MonadicTemplate, TheToleranceSteersTheHypercomplexFloor) {
    item point = Quat(0.3, 0.3, 0.2, 0.1);   // fractional parts add up to 0.9
    struct {
        item tolerance;
        item floor, ceiling;
    } cases[] = {
        {Real(1e-15, _LOGICAL_), Quat(0, 0, 0, 0), Quat(1, 1, 1, 0)},
        {Real(0.2, _LOGICAL_), Quat(1, 0, 0, 0), Quat(1, 1, 1, 0)},
        {Int(5), Quat(1, 0, 0, 0), Quat(1, 1, 1, 0)},   // 5 normalises to 1
    };
    for (auto& c : cases) {
        setct(c.tolerance);
        run(flooring, vectorof({point}));
        EXPECT_TRUE(matches(top().data_pointer[0], c.floor));
        drop();
        run(ceiling, vectorof({point}));
        EXPECT_TRUE(matches(top().data_pointer[0], c.ceiling));
        drop();
    }
    EXPECT_EQ(ct(), 1.0);   // stays normalised for later reads

    setct(Real(0.1, _LOGICAL_));
    // An imaginary part equal to #CT is not below it, so the value counts as complex and reports
    // 130. With 0.05 the value is taken as the real -1, whose factorial is refused with 36.
    EXPECT_EQ(refusal(factorial, vectorof({Cx(-1, 0.1)})), 130);
    drop();
    EXPECT_EQ(refusal(factorial, vectorof({Cx(-1, 0.05)})), 36);   // below #CT: real
    drop();
    run(Truncate, vectorof({Real(1.5)}));   // TRUNCATE does not read #CT
    drop();
    // Out of range on purpose: had Truncate normalised the cell, the 3 would have become 1.
    setct(Real(3, _NUMBER_));
    run(Truncate, vectorof({Real(1.5)}));
    drop();
    EXPECT_EQ(ct(), 3.0);
}

// ---------------------------------------------------------------------------
// Random functions, by their properties.

TEST_F(MonadicTemplate, RollStaysInItsRange) {
    // The vector is shared with a new copy in each round, so the 200 rolls all start from the same
    // argument.
    pointer v = vectorof({Int(6), Int(-6), Int(0), Int(1), Real(2.5), Real(-1.0), Cx(0, 3)});
    for (int round = 0; round < 200; ++round) {
        pointer copy = v;
        referencepoint(&copy);
        run(roll, copy);
        const data* r = top().data_pointer;
        EXPECT_TRUE(top().type_details & ISPROBABLE);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(r[i].head.subdetail, _PROBABLE_);
            EXPECT_EQ(r[i].head.subtype, _NUMBER_);
        }
        EXPECT_EQ(r[0].head.type, INTEGER);
        EXPECT_GE(r[0].Integer.number, 1);
        EXPECT_LE(r[0].Integer.number, 6);
        EXPECT_GE(r[1].Integer.number, -6);
        EXPECT_LE(r[1].Integer.number, -1);
        EXPECT_EQ(r[2].head.type, REAL);
        // There is nothing to roll between 1 and 0, so a zero gives NaN, which also turns the
        // integer cell into a REAL.
        EXPECT_TRUE(std::isnan(r[2].Real.number));
        EXPECT_EQ(r[3].Integer.number, 1);
        double x = r[4].Real.number;
        // The limit of a real argument is rounded up, so 2.5 can roll 3. Complex parts are rolled
        // separately, as the sixth element shows with NaN beside a number.
        EXPECT_TRUE(x == 1.0 || x == 2.0 || x == 3.0) << x;
        EXPECT_EQ(r[5].Real.number, -1.0);
        EXPECT_TRUE(std::isnan(r[6].Complex.number.real));
        double y = r[6].Complex.number.imaginary;
        EXPECT_TRUE(y == 1.0 || y == 2.0 || y == 3.0) << y;
        drop();
    }
    dereferencepoint(&v);
}

// The largest draw of the generator would roll one beyond n.
TEST(MonadicRoll, TheLargestDrawIsHeldAtTheLimit) {
    // The draw is passed in, so the outcome is fixed. Draw 0 gives 1; the largest draw scales to a
    // full 6, and adding 1 would make 7 without the limit. Negative arguments mirror this down to
    // -6, and the smallest 32-bit integer must not overflow.
    EXPECT_EQ(rollinteger(6, 2147483647.0), 6);
    EXPECT_EQ(rollinteger(-6, 2147483647.0), -6);
    EXPECT_EQ(rollinteger(6, 2147483646.0), 6);
    EXPECT_EQ(rollinteger(6, 0.0), 1);
    EXPECT_EQ(rollinteger(-2147483647 - 1, 2147483647.0), -2147483647 - 1);
    EXPECT_EQ(rollreal(6.0, 2147483647.0), 6.0);
    EXPECT_EQ(rollreal(2.5, 2147483647.0), 3.0);
    EXPECT_EQ(rollreal(-2.5, 2147483647.0), -3.0);
    EXPECT_EQ(rollreal(1e12, 2147483647.0), 1e12);   // beyond 32 bits: truncated as a real
    EXPECT_EQ(rollreal(inf, 1.0), inf);
}

TEST_F(MonadicTemplate, RandomScalesByAFactorInTheUnitInterval) {
    // Each result lies between the neutral value and the argument, both ends included. For numbers
    // the neutral value is 0, for characters it is the blank, so a blank can only give a blank.
    pointer v = vectorof({Int(10), Int(0), Real(-4), Char('A'), Char(' '), Octo({1, 2, 3, 4, 5, 6, 7, 8})});
    for (int round = 0; round < 100; ++round) {
        pointer copy = v;
        referencepoint(&copy);
        run(Random, copy);
        const data* r = top().data_pointer;
        EXPECT_TRUE(top().type_details & ISPROBABLE);
        EXPECT_TRUE(matches(r[1], Real(0, _NUMBER_, _PROBABLE_)));
        EXPECT_EQ(r[0].head.type, REAL);
        EXPECT_GE(r[0].Real.number, 0.0);
        EXPECT_LE(r[0].Real.number, 10.0);
        EXPECT_LE(r[2].Real.number, 0.0);
        EXPECT_GE(r[2].Real.number, -4.0);
        EXPECT_EQ(r[3].head.type, ASCII);
        EXPECT_EQ(r[3].head.subdetail, _PROBABLE_);
        EXPECT_GE(r[3].Ascii.character, ' ');
        EXPECT_LE(r[3].Ascii.character, 'A');
        EXPECT_EQ(r[4].Ascii.character, ' ');
        const double* o = static_cast<const double*>(r[5].Subarray.pointer);
        for (int k = 0; k < 8; ++k) {
            EXPECT_GE(o[k], 0.0);
            // Component k of the argument is k + 1, which makes that the upper bound here.
            EXPECT_LE(o[k], k + 1.0);
        }
        drop();
    }
    dereferencepoint(&v);
}

TEST_F(MonadicTemplate, ProbablyDecidesEveryDegree) {
    int ones = 0;
    for (int round = 0; round < 2000; ++round) {
        run(probably, vectorof({Real(0.3)}));
        ones += top().data_pointer[0].Integer.number;
        // The expected item takes over the number just drawn, so this line checks only type,
        // subtype and qualifier; the frequency is judged after the loop.
        EXPECT_TRUE(matches(top().data_pointer[0], Int(top().data_pointer[0].Integer.number, _BOOLEAN_, _PROBABLE_)));
        EXPECT_TRUE(top().type_details & ISPROBABLE);
        drop();
    }
    // With 2000 draws at 0.3 the mean is 600 and the standard deviation about 20. Limits 150 away
    // on either side are more than seven deviations off, so chance alone will practically not fail
    // the test.
    EXPECT_GT(ones, 450);
    EXPECT_LT(ones, 750);

    // A nested value is marked probable only when it held a degree.
    run(probably, makevalue({nested(vectorof({Int(2)})), nested(vectorof({Real(0.5)}))}));
    EXPECT_FALSE(holderof(top().data_pointer[0]).type_details & ISPROBABLE);
    EXPECT_TRUE(holderof(top().data_pointer[1]).type_details & ISPROBABLE);
    drop();
}

// Only an exact one half is decided by chance; 0.49 and 0.51 have fixed answers and must leave the
// value unmarked.
TEST_F(MonadicTemplate, BooleanDecidesOneHalfAtRandom) {
    run(boolean, vectorof({Real(0.49), Real(0.51)}));
    EXPECT_FALSE(top().type_details & ISPROBABLE);
    drop();

    run(boolean, vectorof({Real(0.5), Real(0.9)}));
    EXPECT_TRUE(top().type_details & ISPROBABLE);
    EXPECT_EQ(top().data_pointer[0].head.subdetail, _PROBABLE_);
    // The 0.9 has a certain answer, yet it is marked as well, because the mark stays on for cells
    // that follow a random one. In the reversed vector below, the cell before the 0.5 remains
    // unmarked, so the order of the walk is visible in the result.
    EXPECT_TRUE(matches(top().data_pointer[1], Int(1, _BOOLEAN_, _PROBABLE_)));
    drop();

    run(boolean, vectorof({Real(0.9), Real(0.5)}));
    EXPECT_TRUE(matches(top().data_pointer[0], Int(1, _BOOLEAN_)));
    EXPECT_EQ(top().data_pointer[1].head.subdetail, _PROBABLE_);
    drop();

    // One random part is enough to mark the whole complex cell, although its other part is
    // certain.
    run(boolean, vectorof({Cx(1, 0.5)}));
    EXPECT_TRUE(top().type_details & ISPROBABLE);
    EXPECT_EQ(top().data_pointer[0].head.subdetail, _PROBABLE_);
    drop();
}

// ---------------------------------------------------------------------------
// The coprocessor hooks are idle.

TEST(MonadicHooks, ReturnAtOnceWithoutTouchingAnything) {
    pointer sp{}, pc{}, quads[NUMOFQUADS]{};
    sp.rank = 1;
    // The descriptor claims three elements but has no data block, so a hook that tried to read or
    // write cells would follow a null pointer.
    sp.elements = 3;
    pointer before = sp;
    using hook = void (*)(pointer*, pointer*, pointer*, uint32_t);
    for (hook h : {vec_conjugate, vec_negative, vec_signum, vec_direction, vec_reciprocal, vec_magnitude,
                   vec_flooring, vec_ceiling, vec_Truncate, vec_exponential, vec_naturallog, vec_pitimes,
                   vec_factorial, vec_not, vec_boolean, vec_logical, vec_probably, vec_contradiction,
                   vec_isboolean, vec_islogical, vec_isbinary, vec_isnumber, vec_iscartesian, vec_ispolar,
                   vec_roll, vec_Random, vec_binary, vec_number, vec_polar, vec_rad, vec_deg, vec_cartesian})
        h(&sp, &pc, quads, 7);
    // Only the descriptor is compared; pc and quads are passed merely as valid addresses.
    EXPECT_EQ(std::memcmp(&sp, &before, sizeof sp), 0);
}

}  // namespace
