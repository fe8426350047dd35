// fastpaths_test.cpp: the homogeneous fast loops of the scalar engines held
// to the generic walk, function by function, on the same data.
//
// A value whose COMPLEXED flag is set goes down the walks that dispatch on
// every cell, whatever its cells are; the same cells without the flag go down
// the loops that dispatch once per call. So every function runs each input
// twice, once as a producer flags it and once flagged mixed, and the two
// answers must agree to the last bit: the cells (type, qualifiers, every bit
// of the value but a NaN's sign), the result's flags and shape, the count of
// operations, or the error.
//
// A function of the dyadic engine joins the typed test with one line in
// `DyadicFunctions`, a monadic function with one line in `MonadicFunctions`;
// the last test checks the table of operations against the two lists.
#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/structures.h"
#include "dyadic/engine.h"
#include "items.h"
#include "report/exception.h"
#include "storage/references.h"

namespace {

using testitems::A;
using testitems::C;
using testitems::drop;
using testitems::I;
using testitems::item;
using testitems::O;
using testitems::Q;
using testitems::R;
using testitems::scalar;
using testitems::share;
using testitems::vec;

using namespace testitems::common;

/* The samples: every element type the fast loops specialise, with the values
 * at the edges of their rules. */

const std::vector<uint32_t> sampletypes = {INTEGER, REAL, ASCII, COMPLEX, QUATERNION, OCTONION};

std::vector<item> samples(uint32_t type) {
    switch (type) {
    case INTEGER:
        return {I(0), I(1), I(-1), I(2), I(-7), I(3), I(46341), I(-65536), I(1073741823), I(-1073741823),
                I(1073741000)};
    case REAL:
        return {R(0.0),  R(-0.0),  R(1.0),  R(1.0 + 0x1p-50), R(1.0 + 1e-10),  R(-2.5),
                R(0.5),  R(3.0),   R(1e308), R(-1e-300),       R(INF),          R(-INF),
                R(NAN_), R(-NAN_), R(1073741823.0), R(1073741824.0), R(-6.0)};
    case ASCII: return {A('a'), A('A'), A(' '), A('0'), A(200), A(0), A('z')};
    case COMPLEX:
        return {C(1, 0), C(0, 1), C(-2.5, 3), C(0, 0), C(1.0 + 1e-12, 0), C(INF, 0), C(NAN_, 1), C(-0.0, -0.0)};
    case QUATERNION:
        return {Q(1, 0, 0, 0), Q(0, 1, 2, 3), Q(-2.5, 0.5, 0, 0.75), Q(0, 0, 0, 0), Q(NAN_, 0, 0, 0)};
    default:
        return {O({1}), O({0.5, 1, -0.0, 2, 0, -3, 0.25, 0.5}), O({0}), O({-2, 0, 0, 0, 0, 0, 0, 1})};
    }
}

const std::vector<double> tolerances = {1e-15, 1e-10};

/* Reading a result to the last bit. */

// Every NaN reads alike: which operand's NaN an operation passes on, and so
// its sign, is the compiler's choice (it may swap the operands of a
// commutative instruction), and no rule of the functions promises one.
std::string bits(double x) {
    if (std::isnan(x)) return "nan";
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, std::bit_cast<uint64_t>(x));
    return text;
}

std::string exact(const pointer& v);

std::string exactcell(const data& c) {
    std::string s = std::to_string(c.head.type) + "/" + std::to_string(c.head.subtype) + "/" +
                    std::to_string(c.head.subdetail) + ":";
    const double* parts = nullptr;
    int n = 0;
    switch (c.head.type) {
    case INTEGER: return s + std::to_string(c.Integer.number);
    case ASCII: return s + std::to_string(c.Ascii.character);
    case REAL: parts = &c.Real.number, n = 1; break;
    case COMPLEX: parts = &c.Complex.number.real, n = 2; break;
    case QUATERNION: parts = &c.Quaternion.number.real, n = 4; break;
    case OCTONION: parts = &testvalues::octonionof(c).real, n = 8; break;
    case SUBARRAY: return s + "<" + exact(*static_cast<const pointer*>(c.Subarray.pointer)) + ">";
    default: return s;
    }
    for (int k = 0; k < n; ++k) s += (k ? "," : "") + bits(parts[k]);
    return s;
}

// The descriptor's rank, shape and flags, then its cells.
std::string exact(const pointer& v) {
    char flags[16];
    std::snprintf(flags, sizeof flags, "%08x", v.type_details);
    std::string s = "rank " + std::to_string(v.rank) + " flags " + flags + " [";
    for (int a = 0; a < v.rank; ++a) s += (a ? "x" : "") + std::to_string(v.shape_pointer[a].Integer.number);
    s += "]";
    for (uint32_t i = 0; i < v.elements; ++i) s += " " + exactcell(v.data_pointer[i]);
    return s;
}

/* The dyadic engine. */

template <dyadicfunction F>
struct onengine {
    static constexpr dyadicfunction function = F;
};

using DyadicFunctions = ::testing::Types<
    onengine<add>, onengine<subtract>, onengine<multiply>, onengine<divide>,
    onengine<residue>, onengine<minimum>, onengine<maximum>,
    onengine<power>, onengine<logarithm>, onengine<binomial>,
    onengine<equivalent>, onengine<notequivalent>,
    onengine<And>, onengine<Or>, onengine<nand>, onengine<nor>,
    onengine<strongand>, onengine<strongor>, onengine<strongnand>, onengine<strongnor>,
    onengine<identical>, onengine<notidentical>,
    onengine<less>, onengine<notgreater>, onengine<notless>, onengine<greater>>;

// The fixture reads the reports through a pipe of its own on standard error:
// a capture file per call would cost far more than the calls.
class EngineStack : public testitems::DyadicStack {
public:
    int savederror = -1, reports = -1;

    pointer tolerance() override { return scalar(R(1e-15)); }

    void SetUp() override {
        DyadicStack::SetUp();
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        std::fflush(stderr);
        savederror = ::dup(2);
        ::dup2(ends[1], 2);
        ::close(ends[1]);
        reports = ends[0];
        ::fcntl(reports, F_SETFL, O_NONBLOCK);
    }

    void TearDown() override {
        std::fflush(stderr);
        ::dup2(savederror, 2);
        ::close(savederror);
        ::close(reports);
        DyadicStack::TearDown();
    }

    // The first line of what was reported since the last call.
    std::string report() {
        std::fflush(stderr);
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(reports, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
        const size_t begin = text.find_first_not_of('\n');
        if (begin == std::string::npos) return "";
        return text.substr(begin, text.find('\n', begin) - begin);
    }

    // An error as the two paths must agree on it. Which of 162, 991 and 994
    // refuses a pair of types is the grid's choice per walk (classify in
    // dyadic/engine.h, the refusals of monadic/engine.h), held by each function's own
    // tests; here only that the pair is refused is compared.
    static std::string refusal(const std::string& message) {
        const int number = std::atoi(message.c_str());
        if (number == 162 || number == 991 || number == 994) return "refused by type";
        return "error " + message;
    }

    // The answer of op on the two values, which it consumes: the result to
    // the last bit and the operations counted, or the error's message.
    std::string answer(dyadicfunction op, pointer left, pointer right) {
        stack[1] = left;
        stack[2] = right;
        pointer* sp = &stack[2];
        operations = 0;
        try {
            op(&sp, nullptr, quadrow);
        } catch (const ErrorJump&) {
            EXPECT_EQ(sp, &stack[2]) << "an error leaves both operands";
            dereferencepoint(&stack[1]);
            dereferencepoint(&stack[2]);
            return refusal(report());
        }
        EXPECT_EQ(sp, &stack[1]);
        std::string s = exact(stack[1]) + " counted " + std::to_string(long(operations)) + report();
        dereferencepoint(&stack[1]);
        return s;
    }
};

template <class Function>
class DyadicFastLoops : public EngineStack {};
TYPED_TEST_SUITE(DyadicFastLoops, DyadicFunctions);

// Every pair of sample types, every value against every value: two arrays
// (each operand block written in place, or neither), a scalar and a
// one-element vector on either side; homogeneous against mixed on each side.
TYPED_TEST(DyadicFastLoops, GiveTheAnswersOfTheGenericWalk) {
    const dyadicfunction op = TypeParam::function;
    for (double ct : tolerances) {
        this->settolerance(ct);
        for (uint32_t lt : sampletypes) {
            for (uint32_t rt : sampletypes) {
                SCOPED_TRACE(::testing::Message() << "#CT " << ct << ", left type " << lt << ", right type " << rt);
                const std::vector<item> ls = samples(lt), rs = samples(rt);
                std::vector<item> l, r;   // every left value meets every right value
                for (const item& a : ls)
                    for (const item& b : rs) l.push_back(a), r.push_back(b);

                for (int sharing = 0; sharing < 4; ++sharing) {
                    // sharing 1: the left block is held elsewhere, 2: the right, 3: both
                    auto run = [&](bool leftmixed, bool rightmixed) {
                        pointer left = vec(l, leftmixed), right = vec(r, rightmixed);
                        pointer heldleft{}, heldright{};
                        if (sharing & 1) heldleft = share(left);
                        if (sharing & 2) heldright = share(right);
                        std::string s = this->answer(op, left, right);
                        if (sharing & 1) drop(heldleft);
                        if (sharing & 2) drop(heldright);
                        return s;
                    };
                    const std::string fast = run(false, false);
                    EXPECT_EQ(run(true, false), fast) << "left mixed, sharing " << sharing;
                    EXPECT_EQ(run(false, true), fast) << "right mixed, sharing " << sharing;
                    EXPECT_EQ(run(true, true), fast) << "both mixed, sharing " << sharing;
                }
                // A scalar or a one-element vector on one side; the other
                // side's block written in place, or held elsewhere.
                auto againstone = [&](const item& one, bool onevector, bool oneleft, bool shared) {
                    auto run = [&](bool mixed) {
                        pointer single = onevector ? vec({one}) : scalar(one);
                        pointer array = vec(oneleft ? rs : ls, mixed);
                        pointer held{};
                        if (shared) held = share(array);
                        std::string s = oneleft ? this->answer(op, single, array) : this->answer(op, array, single);
                        if (shared) drop(held);
                        return s;
                    };
                    EXPECT_EQ(run(true), run(false)) << (oneleft ? "left " : "right ")
                                                     << (onevector ? "one-element vector" : "scalar")
                                                     << (shared ? ", shared" : "");
                };
                for (bool onevector : {false, true}) {
                    for (bool shared : {false, true}) {
                        for (const item& a : ls) againstone(a, onevector, true, shared);
                        for (const item& b : rs) againstone(b, onevector, false, shared);
                    }
                }
            }
        }
    }
}

// Two scalars of integers or reals take the engine's shortest path; flagged
// mixed, the same cells take the walk that dispatches per cell. Every sample
// value against every one, the left block written in place or held
// elsewhere.
TYPED_TEST(DyadicFastLoops, TwoScalarsGiveTheAnswersOfTheGenericWalk) {
    const dyadicfunction op = TypeParam::function;
    for (double ct : tolerances) {
        this->settolerance(ct);
        for (uint32_t lt : {INTEGER, REAL}) {
            for (uint32_t rt : {INTEGER, REAL}) {
                SCOPED_TRACE(::testing::Message() << "#CT " << ct << ", left type " << lt << ", right type " << rt);
                for (const item& a : samples(lt)) {
                    for (const item& b : samples(rt)) {
                        for (bool shared : {false, true}) {
                            auto run = [&](bool leftmixed, bool rightmixed) {
                                pointer left = scalar(a), right = scalar(b);
                                if (leftmixed) left.type_details |= COMPLEXED;
                                if (rightmixed) right.type_details |= COMPLEXED;
                                pointer held{};
                                if (shared) held = share(left);
                                std::string answer = this->answer(op, left, right);
                                if (shared) drop(held);
                                return answer;
                            };
                            const std::string fast = run(false, false);
                            EXPECT_EQ(run(true, false), fast) << (shared ? "shared" : "in place");
                            EXPECT_EQ(run(false, true), fast) << (shared ? "shared" : "in place");
                        }
                    }
                }
            }
        }
    }
}

// A result too large for the caches is streamed into its new block: the
// same cells as the generic walk writes. (The texts would be too long to
// read, so the blocks are compared.)
TYPED_TEST(DyadicFastLoops, StreamTheAnswersOfTheGenericWalk) {
    const dyadicfunction op = TypeParam::function;
    const uint32_t large = uint32_t(STREAMBYTES / sizeof(data)) + 3;
    for (auto [lt, rt] : {std::pair{INTEGER, INTEGER}, {REAL, INTEGER}, {REAL, REAL}}) {
        SCOPED_TRACE("left type " + std::to_string(lt) + ", right type " + std::to_string(rt));
        const std::vector<item> ls = samples(lt), rs = samples(rt);
        std::vector<data> l(large), r(large);
        for (uint32_t k = 0; k < large; ++k) {
            testitems::writecell(l[k], ls[k % ls.size()]);
            testitems::writecell(r[k], rs[(k / 3) % rs.size()]);
        }
        pointer left = testvalues::vector(l), right = testvalues::vector(r);
        pointer results[2];
        for (bool mixed : {false, true}) {
            pointer leftcopy = share(left), rightcopy = share(right);
            if (mixed) leftcopy.type_details |= COMPLEXED;
            this->stack[1] = leftcopy;
            this->stack[2] = rightcopy;
            pointer* sp = &this->stack[2];
            op(&sp, nullptr, this->quadrow);
            results[mixed] = this->stack[1];
        }
        EXPECT_EQ(results[0].type_details, results[1].type_details);
        ASSERT_EQ(results[0].elements, large);
        ASSERT_EQ(results[1].elements, large);
        uint32_t differ = 0;
        for (uint32_t k = 0; k < large; ++k)
            if (std::memcmp(&results[0].data_pointer[k], &results[1].data_pointer[k], sizeof(data)) &&
                exactcell(results[0].data_pointer[k]) != exactcell(results[1].data_pointer[k]) && differ++ < 3)
                ADD_FAILURE() << "cell " << k << ": " << exactcell(results[0].data_pointer[k]) << " against "
                              << exactcell(results[1].data_pointer[k]);
        EXPECT_EQ(differ, 0u);
        drop(results[0]);
        drop(results[1]);
        drop(left);
        drop(right);
    }
}

/* The monadic template. */

template <inplaceoperation* F>
struct onmonadics {
    static constexpr inplaceoperation* function = F;
};

using MonadicFunctions = ::testing::Types<
    onmonadics<conjugate>, onmonadics<negative>, onmonadics<signum>, onmonadics<direction>,
    onmonadics<reciprocal>, onmonadics<magnitude>, onmonadics<binary>, onmonadics<number>,
    onmonadics<polar>, onmonadics<deg>, onmonadics<rad>, onmonadics<cartesian>,
    onmonadics<flooring>, onmonadics<ceiling>, onmonadics<Truncate>,
    onmonadics<exponential>, onmonadics<naturallog>, onmonadics<pitimes>, onmonadics<factorial>,
    onmonadics<Not>, onmonadics<boolean>, onmonadics<logical>, onmonadics<probably>, onmonadics<contradiction>,
    onmonadics<isboolean>, onmonadics<islogical>, onmonadics<isbinary>, onmonadics<isnumber>,
    onmonadics<iscartesian>, onmonadics<ispolar>, onmonadics<roll>, onmonadics<Random>>;

template <class Function>
class MonadicFastLoops : public EngineStack {
public:
    // The answer of f on the value, which it rewrites on the top: the result
    // to the last bit, or the error. The draws of the random functions start
    // from one seed.
    std::string answer(inplaceoperation* f, pointer value) {
        stack[1] = value;
        operations = 0;
        ::srandom(16);
        try {
            f(&stack[1], nullptr, quadrow);
        } catch (const ErrorJump&) {
            dereferencepoint(&stack[1]);
            return refusal(report());
        }
        counted = operations;
        std::string s = exact(stack[1]) + report();
        dereferencepoint(&stack[1]);
        return s;
    }

    double counted = 0;   // the operations the last answer counted
};
TYPED_TEST_SUITE(MonadicFastLoops, MonadicFunctions);

// Each sample type as a vector, written in place and into a new block.
TYPED_TEST(MonadicFastLoops, GiveTheAnswersOfTheGenericWalk) {
    inplaceoperation* f = TypeParam::function;
    for (double ct : tolerances) {
        this->settolerance(ct);
        for (uint32_t type : sampletypes) {
            SCOPED_TRACE(::testing::Message() << "#CT " << ct << ", type " << type);
            for (bool shared : {false, true}) {
                auto run = [&](bool mixed) {
                    pointer v = vec(samples(type), mixed);
                    pointer held{};
                    if (shared) held = share(v);
                    std::string s = this->answer(f, v);
                    if (shared) drop(held);
                    return s;
                };
                const std::string fast = run(false);
                const double fastcount = this->counted;
                EXPECT_EQ(run(true), fast) << (shared ? "new block" : "in place");
                // FLOOR and the other roundings leave a value of integers
                // alone and count nothing, on the homogeneous path only.
                if (fastcount != 0 || type != INTEGER) {
                    EXPECT_EQ(this->counted, fastcount);
                }
            }
        }
    }
}

/* Every scalar function of the table is in its list. */

/* The short ways of nested pairs and of short vectors, held to the general
 * way: the same operands with the short ways switched off. */

using testitems::N;
using testitems::value;

// A nested vector of pairs (or of rows of a matrix) built from the samples
// from `from` on, each nested array `length` numbers long.
pointer pairsof(const std::vector<item>& numbers, size_t from, size_t count, size_t length,
                const std::vector<uint32_t>& shape = {}) {
    std::vector<item> outer;
    for (size_t k = 0; k < count; ++k) {
        std::vector<item> inner;
        for (size_t j = 0; j < length; ++j) inner.push_back(numbers[(from + k * length + j) % numbers.size()]);
        outer.push_back(N(shape.empty() ? vec(inner) : value(inner, shape)));
    }
    return vec(outer);
}

// Every function, on integers and reals at the edges of their rules: a
// number against nested pairs on either side, two nested vectors of pairs, a
// matrix, a run that changes type or shape part way, arrays too long for a
// small pair, a vector others hold against a number. Each answer is the
// general way's to the last bit, the count of operations and the error
// included, and the short way has been taken wherever it applies.
TYPED_TEST(DyadicFastLoops, TheShortWaysOfPairsGiveTheAnswersOfTheGeneralWay) {
    const dyadicfunction op = TypeParam::function;
    struct operands {
        const char* what;
        std::function<std::pair<pointer, pointer>()> make;
        uint64_t shortway::*taken;  // the count the case must raise, or null where no short way applies
    };
    for (uint32_t lt : {INTEGER, REAL}) {
        for (uint32_t rt : {INTEGER, REAL}) {
            const std::vector<item> l = samples(lt), r = samples(rt);
            std::vector<pointer> others;  // the other holders of an operand, dropped after each answer
            auto dropothers = [&] {
                for (pointer& other : others) drop(other);
                others.clear();
            };
            for (size_t at = 0; at < r.size(); at += 3) {
                const item number = r[at];
                std::vector<operands> cases = {
                    {"pairs, number", [&] { return std::pair{pairsof(l, at, 3, 2), scalar(number)}; },
                     &shortway::smallpairs},
                    {"number, pairs", [&] { return std::pair{scalar(number), pairsof(l, at, 3, 2)}; },
                     &shortway::smallpairs},
                    {"pairs, pairs", [&] { return std::pair{pairsof(l, at, 3, 2), pairsof(r, at, 3, 2)}; },
                     &shortway::smallpairs},
                    {"triples, numbers",
                     [&] { return std::pair{pairsof(l, at, 2, 3), vec({r[at], r[(at + 1) % r.size()]})}; },
                     &shortway::smallpairs},
                    {"matrices, number",
                     [&] { return std::pair{pairsof(l, at, 2, 4, {2, 2}), scalar(number)}; }, &shortway::smallpairs},
                    {"a run that changes",
                     [&] {
                         pointer left = vec({N(vec({l[at % l.size()], l[(at + 1) % l.size()]})),
                                             N(vec({r[at], r[(at + 2) % r.size()]})), l[(at + 2) % l.size()],
                                             N(vec({l[0], l[1], l[2]}))});
                         pointer right = vec({N(vec({r[at], r[(at + 1) % r.size()]})), number,
                                              N(vec({r[0], r[1]})), N(vec({l[3], r[2], l[4]}))});
                         return std::pair{left, right};
                     },
                     nullptr},
                    {"too long", [&] { return std::pair{pairsof(l, at, 2, SMALLPAIR + 1), scalar(number)}; },
                     nullptr},
                    {"a vector others hold, number",
                     [&] {
                         pointer inner = vec({l[at % l.size()], l[(at + 1) % l.size()], l[(at + 2) % l.size()]});
                         others.push_back(share(inner));
                         return std::pair{inner, scalar(number)};
                     },
                     &shortway::shortvectors},
                };
                for (const operands& c : cases) {
                    SCOPED_TRACE(std::string(c.what) + " types " + std::to_string(lt) + " " +
                                 std::to_string(rt) + " sample " + std::to_string(at));
                    const shortway before = shortways;
                    auto [left, right] = c.make();
                    const std::string taken = this->answer(op, left, right);
                    dropothers();
                    shortways.off = true;
                    auto [generalleft, generalright] = c.make();
                    const std::string general = this->answer(op, generalleft, generalright);
                    dropothers();
                    shortways.off = false;
                    EXPECT_EQ(taken, general);
                    // The way was taken where it applies, unless the general
                    // way refuses the pair.
                    const bool refused = general.rfind("refused", 0) == 0 || general.rfind("error", 0) == 0;
                    if (c.taken && !refused) {
                        EXPECT_NE(shortways.*c.taken, before.*c.taken);
                    }
                }
            }
        }
    }
}

// Without room on the stack for the general way's pushes the short way
// steps aside, and the general way reports the stack full as it always has.
TEST_F(EngineStack, TheShortWayOfPairsStepsAsideWithoutRoomOnTheStack) {
    const shortway before = shortways;
    stacktop = &stack[2];
    const std::string answer = this->answer(add, pairsof(samples(INTEGER), 0, 3, 2), scalar(I(1)));
    stacktop = stack + 60;
    EXPECT_EQ(answer, "error 806 - stack full.");
    EXPECT_EQ(shortways.smallpairs, before.smallpairs);
}

template <class... Functions>
std::vector<const void*> listed(::testing::Types<Functions...>*) {
    return {reinterpret_cast<const void*>(Functions::function)...};
}

TEST(FastLoopLists, NameEveryScalarFunctionOfTheTable) {
    const std::vector<const void*> dyadics = listed(static_cast<DyadicFunctions*>(nullptr));
    const std::vector<const void*> monadics = listed(static_cast<MonadicFunctions*>(nullptr));
    for (const operationentry& row : operationtable) {
        auto in = [](const std::vector<const void*>& list, const void* f) {
            return std::find(list.begin(), list.end(), f) != list.end();
        };
        if (row.runs) {
            EXPECT_TRUE(in(dyadics, reinterpret_cast<const void*>(row.byaddress))) << Instructions[row.token];
        }
        if (row.form == callingform::inplace) {
            EXPECT_TRUE(in(monadics, reinterpret_cast<const void*>(row.inplace))) << Instructions[row.token];
        }
    }
}

}  // namespace
