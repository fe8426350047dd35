// circular_test.cpp: CIRCULAR on a small hand-built stack: the element
// formulas at the edges of their domains and branches, the five kernels held
// to one answer, their storage rules, the result's flags and the errors.
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/structures.h"
#include "dyadic/circular.h"
#include "items.h"
#include "report/exception.h"
#include "storage/refderef.h"

namespace {

using testitems::C;
using testitems::describe;
using testitems::drop;
using testitems::H;
using testitems::I;
using testitems::integers;
using testitems::item;
using testitems::N;
using testitems::O;
using testitems::Q;
using testitems::R;
using testitems::scalar;
using testitems::share;
using testitems::value;
using testitems::vec;

constexpr double pi = 3.141592653589793;
constexpr uint32_t KINDS = uint32_t(HAS) | COMPLEXED | STRUCTURED | ISPROBABLE;

using namespace testitems::common;
const std::string E85 = "85 - right value to circular function must be integer -7 thru 7.";

class Circular : public testitems::DyadicStack {
protected:
    pointer tolerance() override { return scalar(R(1e-15)); }

    std::string text(pointer left, pointer right) { return DyadicStack::text(circular, left, right); }
};

std::vector<int32_t> everyselector() {
    std::vector<int32_t> selectors;
    for (int32_t s = -7; s <= 7; ++s) selectors.push_back(s);
    return selectors;
}

/* The formulas. */

TEST_F(Circular, FormulasAtTheEdgesOfTheirDomainsAndBranches) {
    struct row {
        item value;
        int32_t selector;
        const char* expected;
    } rows[] = {
        {R(pi), 1, "R0"},                   // sin pi is about 1.2e-16: zeroed
        {R(pi / 2), 2, "R0"},
        {R(pi / 2), 3, "R16331239353195370"},  // the tangent is never zeroed
        {R(-0.0), 1, "R0"},                 // +0, not -0
        {I(0), 2, "R1"},
        {I(2), -4, "R1.7320508075688772"},
        {R(1.0), -7, "Rinf"},
        {R(-1.0), -7, "R-inf"},
        {I(1000000), 4, "R1000000.0000005"},
        {C(2, 0), -7, "C(0.54930614433405489,-1.5707963267948966)"},
        {C(-2, 0), -6, "C(1.3169578969248164,-3.1415926535897931)"},
        {C(0, 0), -6, "C(0,1.5707963267948966)"},
        {C(0, 0), -2, "C(1.5707963267948966,-0)"},
        {C(-2, 0), -4, "C(-1.7320508075688772,0)"},
        {C(-1, 0), -4, "C(0,0)"},
        {C(2, 0), 0, "C(0,1.7320508075688772)"},
        {C(-2, 0), 0, "C(0,1.7320508075688772)"},
        {C(4, 0), 1, "C(-0.7568024953079282,-0)"},  // cos 4 times +0
        {Q(1, 1, 5, 7), 1, "Q(1.2984575814159773,0.63496391478473613,5,7)"},
        {O({1, 1, 0, 0, 3}), 2, "O(0.83373002513114913,-0.98889770576286506,0,0,3,0,0,0)"},
    };
    for (const row& r : rows)
        EXPECT_EQ(text(scalar(r.value), scalar(I(r.selector))), r.expected) << "selector " << r.selector;

    // Outside the domains: NaN, with no message.
    for (auto [x, selector] : {std::pair{2.0, -7}, {0.5, -6}, {2.0, -1}, {2.0, -2}, {2.0, 0}, {0.5, -4}}) {
        pointer result = call(circular, scalar(R(x)), scalar(I(selector)));
        EXPECT_TRUE(std::isnan(result.data_pointer->Real.number)) << x << " " << selector;
        drop(result);
    }
}

TEST_F(Circular, ComplexValuesGiveThePrincipalValues) {
    using cx = std::complex<double>;
    const cx one(1.0, 0.0);
    const auto principal = [&](int32_t selector, cx z) -> cx {
        switch (selector) {
        case -7: return std::atanh(z);
        case -6: return std::acosh(z);
        case -5: return std::asinh(z);
        case -4: return (z + one) * std::sqrt((z - one) / (z + one));
        case -3: return std::atan(z);
        case -2: return std::acos(z);
        case -1: return std::asin(z);
        case 0: return std::sqrt(one - z * z);
        case 1: return std::sin(z);
        case 2: return std::cos(z);
        case 3: return std::tan(z);
        case 4: return std::sqrt(z * z + one);
        case 5: return std::sinh(z);
        case 6: return std::cosh(z);
        default: return std::tanh(z);
        }
    };
    for (cx z : {cx(0.5, 0.25), cx(-0.5, -1.5), cx(3.0, 2.0), cx(-0.25, 0.75)}) {
        for (int32_t selector : everyselector()) {
            pointer result = call(circular, scalar(C(z.real(), z.imag())), scalar(I(selector)));
            const complex_number got = result.data_pointer->Complex.number;
            const cx expected = principal(selector, z);
            EXPECT_NEAR(got.real, expected.real(), 1e-14 * std::abs(expected)) << selector << " at " << z;
            EXPECT_NEAR(got.imaginary, expected.imag(), 1e-14 * std::abs(expected)) << selector << " at " << z;
            drop(result);
        }
    }
}

/* The five kernels give one answer, in place and into a new block. */

// The values of a type, as items.
std::vector<item> valuesof(uint32_t type) {
    switch (type) {
    case INTEGER: return {I(0), I(1), I(-2)};
    case REAL: return {R(0.5), R(-2.5), R(0.0)};
    case COMPLEX: return {C(0.5, 0.25), C(-2, 0), C(0, -1.5)};
    case QUATERNION: return {Q(0.5, 0.25, 1, 2), Q(-2, 0, 3, 4), Q(0, 1, 0, 0)};
    default: return {O({0.5, 0.25, 1, 2, 3}), O({-2, 0, 0, 0, 0, 0, 0, 9}), O({0, 1})};
    }
}

TEST_F(Circular, EveryKernelGivesTheAnswerOfTheHomogeneousLoop) {
    for (uint32_t type : {INTEGER, REAL, COMPLEX, QUATERNION, OCTONION}) {
        const std::vector<item> values = valuesof(type);
        for (int32_t selector : everyselector()) {
            const std::string where = "type " + std::to_string(type) + " selector " + std::to_string(selector);
            // circular_LvRs, in place and into a new block.
            const std::string expected = text(vec(values), scalar(I(selector)));
            pointer kept = vec(values);
            pointer holder = share(kept);
            EXPECT_EQ(text(kept, scalar(I(selector))), expected) << where;
            drop(holder);
            // circular_LvcRs: the values taken as mixed.
            EXPECT_EQ(text(vec(values, true), scalar(I(selector))), expected) << where;
            // circular_LvRvs and circular_LvcRvs: a selector per value.
            const std::vector<int32_t> same(values.size(), selector);
            const auto selectors = [&] {
                std::vector<item> items;
                for (int32_t s : same) items.push_back(I(s));
                return vec(items);
            };
            EXPECT_EQ(text(vec(values), selectors()), expected) << where;
            EXPECT_EQ(text(vec(values, true), selectors()), expected) << where;
            pointer shared = selectors();
            holder = share(shared);
            EXPECT_EQ(text(vec(values), shared), expected) << where;  // into the values' block
            drop(holder);
            // circular_LsRvs: each value alone through the selectors.
            std::string each = "(";
            for (size_t k = 0; k < values.size(); ++k) {
                const std::string one = text(scalar(values[k]), selectors());
                each += (k ? " " : "") + one.substr(1, one.find(' ') - 1);
            }
            EXPECT_EQ(each + ")", expected) << where;
        }
    }
}

TEST_F(Circular, StreamedResultsAreThoseWrittenInPlace) {
    // A fresh block this large is streamed past the caches.
    const uint32_t n = STREAMBYTES / sizeof(data) + 3;
    const auto reals = [n] {
        pointer v = vec({R(0), R(0)});
        v.shape_pointer[0].Integer.number = int32_t(n);
        v.elements = n;
        release(v.data_pointer);
        v.data_pointer = testitems::cells(n);
        for (uint32_t k = 0; k < n; ++k) {
            v.data_pointer[k].Real.type = REAL;
            v.data_pointer[k].Real.number = k * 0.001 - 7.0;
        }
        return v;
    };
    pointer inplace = reals();
    pointer streamed = reals();
    pointer holder = share(streamed);
    pointer a = call(circular, inplace, scalar(I(_SIN)));
    pointer b = call(circular, streamed, scalar(I(_SIN)));
    ASSERT_NE(b.data_pointer, holder.data_pointer);
    for (uint32_t k = 0; k < n; ++k) {
        ASSERT_EQ(std::memcmp(&a.data_pointer[k], &b.data_pointer[k], 32), 0) << k;
        ASSERT_EQ(holder.data_pointer[k].Real.number, k * 0.001 - 7.0) << k;
    }
    drop(a);
    drop(b);
    drop(holder);
}

/* Storage. */

TEST_F(Circular, OperandBlocksAreWrittenOnlyWhenNothingElseHoldsThem) {
    // One selector, one value, two arrays: the unshared block takes the result.
    pointer values = vec({R(0.5), R(1.5)});
    data* block = values.data_pointer;
    pointer result = call(circular, values, scalar(I(2)));
    EXPECT_EQ(result.data_pointer, block);
    drop(result);

    pointer selectors = integers({1, 2});
    block = selectors.data_pointer;
    result = call(circular, scalar(R(0.5)), selectors);
    EXPECT_EQ(result.data_pointer, block);
    drop(result);

    // Two arrays: the values' block first, the selectors' next, else a new one.
    for (int shared = 0; shared < 4; ++shared) {
        pointer left = vec({R(0.5), R(1.5)});
        pointer right = integers({1, 2});
        pointer lefthold{}, righthold{};
        if (shared & 1) lefthold = share(left);
        if (shared & 2) righthold = share(right);
        result = call(circular, left, right);
        data* expected = !(shared & 1) ? left.data_pointer : !(shared & 2) ? right.data_pointer : nullptr;
        if (expected) {
            EXPECT_EQ(result.data_pointer, expected) << shared;
        } else {
            EXPECT_TRUE(result.data_pointer != left.data_pointer && result.data_pointer != right.data_pointer);
        }
        if (shared & 1) {
            EXPECT_EQ(describe(lefthold), "(R0.5 R1.5)");
        }
        if (shared & 2) {
            EXPECT_EQ(describe(righthold), "(I1 I2)");
        }
        drop(result);
        drop(lefthold);
        drop(righthold);
    }
}

TEST_F(Circular, ASharedOctonionBlockIsNeverWritten) {
    pointer values = vec({O({1, 1, 0, 0, 3}), O({0.5})});
    void* shared = values.data_pointer[0].Subarray.pointer;
    reference(shared);  // another cell holds it too
    pointer result = call(circular, values, scalar(I(_SIN)));
    EXPECT_NE(result.data_pointer[0].Subarray.pointer, shared);
    EXPECT_EQ(testitems::parts(static_cast<const double*>(shared), 8), "(1,1,0,0,3,0,0,0)");
    EXPECT_EQ(blockcount(shared), 1);
    drop(result);
    release(shared);
}

TEST_F(Circular, ResultsLoseTheNamesOfTheCellsTheyOverwrite) {
    pointer values = vec({R(0.5), R(1.5)});
    data& cell = values.data_pointer[0];
    cell.Real.subdetail = NAMED;
    cell.Real.name_pointer = stringdup("x");
    pointer result = call(circular, values, scalar(I(1)));
    EXPECT_EQ(result.data_pointer[0].head.subdetail & NAMED, 0);
    EXPECT_EQ(result.data_pointer[0].Real.name_pointer, nullptr);
    drop(result);
}

/* The result's flags. */

TEST_F(Circular, ResultFlags) {
    // A scalar value with a one-element vector of selectors: a one-element
    // vector on the selectors' shape.
    pointer selector = vec({I(1)});
    data* shape = selector.shape_pointer;
    pointer result = call(circular, scalar(R(0.5)), selector);
    EXPECT_EQ(result.rank, 1);
    EXPECT_EQ(result.element.depth, 1);
    EXPECT_EQ(result.shape_pointer, shape);
    EXPECT_EQ(result.type_details & (ISSCALAR | ISONEELEMENT), uint32_t(ISONEELEMENT));
    EXPECT_EQ(result.type_details & KINDS, uint32_t(HASREAL));
    drop(result);

    // Two kinds among two results are COMPLEXED; ISPROBABLE comes from either side.
    pointer values = vec({R(0.5), C(1, 2)});
    pointer selectors = integers({1, 2});
    selectors.type_details |= ISPROBABLE;
    operations = 0;
    result = call(circular, values, selectors);
    EXPECT_EQ(result.type_details & KINDS, HASREAL | HASCOMPLEX | COMPLEXED | ISPROBABLE);
    EXPECT_EQ(operations, 2.0);
    drop(result);

    result = call(circular, vec({I(0), N(integers({0, 1}))}), scalar(I(2)));
    EXPECT_EQ(describe(result), "(R1 <(R1 R0.54030230586813977)>)");
    EXPECT_EQ(result.type_details & KINDS, HASREAL | STRUCTURED);
    drop(result);
}

/* Nested elements. */

TEST_F(Circular, NestedValuesAndSelectors) {
    EXPECT_EQ(text(scalar(R(0.5)), vec({N(integers({-1, 1}))})),
              "(<(R0.52359877559829893 R0.47942553860420301)>)");
    EXPECT_EQ(text(vec({R(0.5), N(integers({0}))}), vec({N(integers({1, 2})), I(2)})),
              "(<(R0.47942553860420301 R0.87758256189037276)> <(R1)>)");
    // A nested value held elsewhere keeps its cells.
    pointer inner = integers({0, 1});
    pointer holder = share(inner);
    EXPECT_EQ(text(vec({N(inner), R(0.0)}), scalar(I(2))), "(<(R1 R0.54030230586813977)> R1)");
    EXPECT_EQ(describe(holder), "(I0 I1)");
    drop(holder);
    // Nested arrays that do not conform.
    EXPECT_EQ(failure(circular, vec({N(integers({1, 2})), R(0)}), vec({N(integers({1, 2, 3})), I(1)})), E17);
}

TEST_F(Circular, ANestedPairIsPushedOnlyBelowTheStackLimit) {
    // The caller's top (the right operand) at stacktop itself: the first push
    // is allowed, the second finds the top above stacktop.
    stacktop = &stack[2];
    EXPECT_EQ(failure(circular, vec({N(integers({0, 1})), R(0)}), scalar(I(1))), E806);
    stacktop = &stack[3];
    EXPECT_EQ(text(vec({N(integers({0, 1})), R(0)}), scalar(I(1))), "(<(R0 R0.8414709848078965)> R0)");
}

/* Errors. */

TEST_F(Circular, RefusalsLeaveTheOperandsOnTheStack) {
    EXPECT_EQ(failure(circular, vec({R(1), R(2)}), scalar(I(8))), E85);
    EXPECT_EQ(failure(circular, vec({R(1), R(2)}), scalar(I(-8))), E85);
    EXPECT_EQ(failure(circular, vec({R(1), R(2)}), scalar(R(2.0))), E85);
    EXPECT_EQ(failure(circular, vec({R(1), R(2)}), vec({I(1), R(2.0)})), E85);
    EXPECT_EQ(failure(circular, integers({1, 2, 3}), integers({1, 2})), E17);
    EXPECT_EQ(failure(circular, vec({testitems::A('a')}), scalar(I(1))), E17);
    EXPECT_EQ(failure(circular, scalar(I(1)), vec({testitems::A('a'), testitems::A('b')})), E17);
    // A file handle: 994 with a good selector, 85 with a bad one.
    EXPECT_EQ(failure(circular, vec({H(), H()}), scalar(I(1))), E994);
    EXPECT_EQ(failure(circular, vec({H(), H()}), scalar(I(9))), E85);
    EXPECT_EQ(failure(circular, scalar(H()), integers({9, 1})), E994);

    // An error at the third selector: the selectors' own block holds the
    // first two results, and its descriptor says so.
    EXPECT_EQ(failurekept(circular, scalar(R(0.5)), integers({1, 2, 9})), E85);
    EXPECT_EQ(describe(stack[2]), "(R0.47942553860420301 R0.87758256189037276 I9)");
    EXPECT_EQ(stack[2].type_details & (HASINTEGER | HASREAL | COMPLEXED), HASINTEGER | HASREAL | COMPLEXED);
    dereferencepoint(&stack[1]);
    dereferencepoint(&stack[2]);

    // An error in a new block gives it back (the fixture counts the blocks).
    pointer values = vec({R(0.5), H()}, true);
    pointer holder = share(values);
    EXPECT_EQ(failure(circular, values, scalar(I(2))), E994);
    EXPECT_EQ(describe(holder), "(R0.5 ?11)");
    drop(holder);
}

}  // namespace
