// reduce_test.cpp: REDUCE and REDUCELASTAXIS, called on hand-built stacks.
//
// The inline folds (ADD, SUBTRACT, MULTIPLY, DIVIDE on plain numbers) are
// tested on their own; the fold through the dyadic functions is tested with
// functions of the test's own that keep the dyadic contract, so that its
// order, its stack use and its handling of blocks do not depend on which
// dyadic functions are built yet.
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/structures.h"
#include "core/tokens.h"
#include "reduction/driver.h"
#include "report/exception.h"
#include "storage/references.h"
#include "values.h"

namespace {

using namespace testvalues;

data* scratch;  // the permanent one-cell block of the dyadic engine, made once

// Test functions with the dyadic contract on two scalars: the result goes into
// the left operand's block when it owns it alone, the right operand is
// released; an OCTONION result is written into the left cell's own block, as
// the engine does in a reused block.
std::vector<std::string> calls;  // "left,right" in the order of the calls
std::vector<data*> rightblocks;  // the right operands' data blocks, with their counts
std::vector<int32_t> rightcounts;

double scalarvalue(const pointer* p) {
    const data* cell = p->data_pointer;
    switch (cell->head.type) {
    case INTEGER: return cell->Integer.number;
    case REAL: return cell->Real.number;
    case OCTONION: return octonionof(*cell).real;
    default: return NAN;
    }
}

void contractcall(pointer** spp, double (*op)(double, double)) {
    pointer* right = *spp;
    pointer* left = right - 1;
    double a = scalarvalue(left), b = scalarvalue(right);
    calls.push_back(std::to_string(int(a)) + "," + std::to_string(int(b)));
    rightblocks.push_back(right->data_pointer);
    rightcounts.push_back(blockcount(right->data_pointer));
    double x = op(a, b);
    if (blockcount(left->data_pointer) != 1) {
        data* fresh = static_cast<data*>(getblock(sizeof(data)));
        *fresh = *left->data_pointer;
        if (fresh->head.type == OCTONION) {
            octonion* own = static_cast<octonion*>(getblock(sizeof(octonion)));
            fresh->Subarray.pointer = own;
        }
        releaseblock(left->data_pointer);
        left->data_pointer = fresh;
    }
    data* cell = left->data_pointer;
    if (cell->head.type == OCTONION) {
        static_cast<octonion*>(cell->Subarray.pointer)->real = x;  // in place
        left->type_details = ISSCALAR | HASOCTONION;
    } else {
        *cell = realcell(x);
        left->type_details = ISSCALAR | HASREAL;
    }
    dereferencepoint(right);
    operations += 1;
    *spp = left;
}

void testminus(pointer** spp, pointer*, pointer*) {
    contractcall(spp, [](double a, double b) { return a - b; });
}

void testfails(pointer** spp, pointer* pc, pointer*) { exceptionthrow(993, spp, pc); }

// A result cell as what a reader of it can see: its type, qualifiers and
// value, every part to the bit (the sign of a zero included), but that every
// NaN reads the same: where two NaNs meet, IEEE arithmetic leaves open which
// one comes out, and so the compiler, which may exchange the operands of a
// sum or a product; the printer shows no sign of a NaN.
struct cellvalue {
    uint32_t type = 0;
    uint16_t subtype = 0, subdetail = 0;
    int32_t integer = 0;  // an INTEGER's number, an ASCII's code
    int count = 0;        // the parts of a REAL or hypercomplex number
    double parts[8] = {};
};

cellvalue valueof(const data& cell) {
    cellvalue v;
    v.type = cell.head.type;
    v.subtype = cell.head.subtype;
    v.subdetail = cell.head.subdetail;
    switch (cell.head.type) {
    case ASCII: v.integer = cell.Ascii.character; break;
    case INTEGER: v.integer = cell.Integer.number; break;
    case REAL: v.count = 1, v.parts[0] = cell.Real.number; break;
    case COMPLEX: v.count = 2, std::memcpy(v.parts, &cell.Complex.number, 2 * sizeof(double)); break;
    case QUATERNION: v.count = 4, std::memcpy(v.parts, &cell.Quaternion.number, 4 * sizeof(double)); break;
    case OCTONION: {
        const octonion& o = octonionof(cell);
        v.count = 8;
        std::memcpy(v.parts, &o, 8 * sizeof(double));
        break;
    }
    default: break;
    }
    return v;
}

std::string shown(const cellvalue& v) {
    static const char* const letters[] = {"?", "S", "A", "U", "I", "R", "C", "Q", "O"};
    std::string text = v.type <= OCTONION ? letters[v.type] : "type " + std::to_string(v.type);
    if (v.type == ASCII || v.type == INTEGER) text += " " + std::to_string(v.integer);
    for (int k = 0; k < v.count; ++k) {
        char part[48];
        if (std::isnan(v.parts[k])) std::snprintf(part, sizeof part, " nan");
        else std::snprintf(part, sizeof part, " %a", v.parts[k]);
        text += part;
    }
    return text + " /" + std::to_string(v.subtype) + "/" + std::to_string(v.subdetail);
}

std::string seen(const data& cell) { return shown(valueof(cell)); }

// The number a cell holds as a real (its real part).
double realpart(const cellvalue& v) { return v.type == INTEGER ? double(v.integer) : v.parts[0]; }

// What an inline fold gives where the fold through the function gives
// `slow`, for an argument of the kinds given whose cells have the type
// `uniform` when there is one: the same parts to the bit, in the inline
// fold's own kinds. Every cell is _GENERIC_ with subdetail 0; integers fold
// to INTEGER within plus or minus 2147483647 (quotients to REAL); a mixed
// sum takes the least kind that holds its nonzero parts (a NaN is nonzero,
// -0 zero), an integral real within the bound an INTEGER.
cellvalue asinline(const cellvalue& slow, uint16_t token, uint32_t kinds, uint32_t uniform) {
    cellvalue v;
    v.subtype = _GENERIC_;
    auto integral = [&](double x) {
        if (std::fabs(x) <= 2147483647.0 && x == double(static_cast<int32_t>(x))) {
            v.type = INTEGER;
            v.integer = static_cast<int32_t>(x);
        } else {
            v.type = REAL;
            v.count = 1;
            v.parts[0] = x;
        }
    };
    if (kinds & COMPLEXED) {
        double parts[8];
        std::memcpy(parts, slow.parts, sizeof parts);
        if (slow.type == INTEGER) parts[0] = slow.integer;
        const int count = slow.type == INTEGER ? 1 : slow.count;
        int kept = 1;
        for (int k = count; k-- > 1;)
            if (parts[k] != 0.0 || std::isnan(parts[k])) {
                kept = k + 1;
                break;
            }
        if (kept == 1) {
            integral(parts[0]);
            return v;
        }
        v.count = kept <= 2 ? 2 : kept <= 4 ? 4 : 8;
        v.type = v.count == 2 ? COMPLEX : v.count == 4 ? QUATERNION : OCTONION;
        std::memcpy(v.parts, parts, sizeof(double) * v.count);
        return v;
    }
    if (uniform == INTEGER) {
        const double x = realpart(slow);
        if (token == DIVIDE) {
            v.type = REAL;
            v.count = 1;
            v.parts[0] = x;
        } else if (std::fabs(x) <= 2147483647.0) {
            integral(x);
        } else {
            v.type = REAL;
            v.count = 1;
            v.parts[0] = x;
        }
        return v;
    }
    v.type = slow.type;
    v.count = slow.count;
    std::memcpy(v.parts, slow.parts, sizeof v.parts);
    return v;
}

// The ways a reduction can fold: the function's fold of plain runs, the
// driver (inline where it folds inline), and the function pair by pair.
enum class foldway { runs, driver, function };

struct foldoutcome {
    bool folded = false;
    std::vector<std::string> cells;     // seen()
    std::vector<cellvalue> values;      // valueof()
    uint32_t Has = 0;
    double operations = 0;
};

// The inline fold's cells against those of the fold through the function,
// each in the kinds of the inline fold, bit for bit.
void expectinline(const foldoutcome& fast, const foldoutcome& slow, uint16_t token, uint32_t kinds, uint32_t first) {
    ASSERT_EQ(fast.values.size(), slow.values.size());
    for (size_t j = 0; j < slow.values.size(); ++j)
        EXPECT_EQ(fast.cells[j], shown(asinline(slow.values[j], token, kinds, first))) << "cell " << j << " of "
                                                                                         << slow.cells[j];
}

class ReduceTest : public ::testing::Test {
protected:
    pointer stack[8]{};
    pointer quadcells[NUMOFQUADS]{};
    pointer cell{};     // the REDUCE or REDUCELASTAXIS instruction cell
    long blocksbefore = 0;

    void SetUp() override {
        if (!scratch) {
            scratch = static_cast<data*>(getblock(sizeof(data)));
            makepermanent(scratch);
        }
        scalaricus = scratch;
        summation = pointer{};
        summation.type_details = ISSCALAR;
        summation.elements = 1;
        stacktop = stack + 5;
        operations = 0;
        calls.clear();
        rightblocks.clear();
        rightcounts.clear();
        cell.rank = OPERATOR;
        cell.type_details = ISOPERATOR;
        blocksbefore = liveblocks();
    }

    // Every block made by a test is released by its end (debug builds count).
    // The cells above the top hold only stale copies of consumed operands.
    void TearDown() override {
        drop();
        if (blocksbefore >= 0) {
            EXPECT_EQ(liveblocks(), blocksbefore);
        }
    }

    void drop() {
        dereferencepoint(&stack[0]);
        stack[0] = pointer{};
        if (resultblock) {
            dereferencedataelems(resultblock, uint32_t(result.size()));
            releaseblock(resultblock);
            resultblock = nullptr;
        }
    }

    // Runs the reduction on the value on top of stack[0]; returns the text of
    // the error reported, or "" when it succeeded.
    std::string run(void (*operation)(pointer**, pointer*, pointer*), uint16_t function, pointer argument) {
        stack[0] = argument;
        cell.element.operator_.verb = operation == reduce ? REDUCE : REDUCELASTAXIS;
        cell.element.operator_.adverb = function;
        pointer* sp = stack;
        testing::internal::CaptureStderr();
        std::string error;
        try {
            operation(&sp, &cell, quadcells);
        } catch (const ErrorJump&) {
            error = "jumped";
        }
        std::string text = testing::internal::GetCapturedStderr();
        EXPECT_EQ(sp, stack) << "a reduction leaves the stack pointer where it was";
        if (error.empty()) return "";
        size_t start = text.find_first_not_of('\n');
        return start == std::string::npos ? "jumped" : text.substr(start, text.find('\n', start) - start);
    }

    // Folds the argument with a test function along the given axis.
    template <class Axis, Fold Direction>
    std::string foldwith(dyadicfunction function, pointer argument, uint32_t L) {
        stack[0] = argument;
        reductionwork work{};
        work.sp = stack;
        work.pc = &cell;
        work.quads = quadcells;
        work.first = stack[0].data_pointer;
        work.iterations = L;
        work.cycles = stack[0].elements / L;
        work.result = static_cast<data*>(getblockraw(work.cycles * sizeof(data)));
        testing::internal::CaptureStderr();
        try {
            foldbyfunction<Axis, Direction>(work, function);
        } catch (const ErrorJump&) {
            discardresult(work);
            std::string text = testing::internal::GetCapturedStderr();
            return text.substr(1, text.find('\n', 1) - 1);
        }
        testing::internal::GetCapturedStderr();
        result.assign(work.result, work.result + work.cycles);
        Has = work.Has;
        resultblock = work.result;
        return "";
    }
    // The fold along the first axis (0) or the last (1), as foldby.
    foldoutcome foldalong(int axis, foldway way, const operationentry& entry, const std::vector<data>& cells,
                          const std::vector<int32_t>& shape) {
        return axis ? foldby<LastAxis>(way, entry, cells, shape) : foldby<FirstAxis>(way, entry, cells, shape);
    }
    // Folds a fresh value of the cells and shape along Axis in the given way;
    // `folded` is false when the fold of runs gave up or the function refused.
    template <class Axis>
    foldoutcome foldby(foldway way, const operationentry& entry, const std::vector<data>& cells,
                       const std::vector<int32_t>& shape) {
        stack[0] = value(cells, shape);
        for (uint32_t k = 0; k < stack[0].elements; ++k) {
            data& octonioncell = stack[0].data_pointer[k];  // the value's own octonion blocks
            if (octonioncell.head.type != OCTONION) continue;
            octonion* own = static_cast<octonion*>(getblock(sizeof(octonion)));
            *own = octonionof(octonioncell);
            octonioncell.Subarray.pointer = own;
        }
        cell.element.operator_.adverb = entry.token;
        reductionwork work{};
        work.sp = stack;
        work.pc = &cell;
        work.quads = quadcells;
        work.first = stack[0].data_pointer;
        work.iterations = uint32_t(shape[Axis::axis(&stack[0])]);
        work.cycles = stack[0].elements / work.iterations;
        operations = 0;
        foldoutcome outcome;
        if (way == foldway::driver) {
            pointer* sp = stack;
            constexpr bool first = std::is_same_v<Axis, FirstAxis>;
            cell.element.operator_.verb = first ? REDUCE : REDUCELASTAXIS;
            testing::internal::CaptureStderr();
            try {
                (first ? reduce : reducelastaxis)(&sp, &cell, quadcells);
                outcome.folded = true;
            } catch (const ErrorJump&) {
            }
            testing::internal::GetCapturedStderr();
            for (uint32_t j = 0; outcome.folded && j < stack[0].elements; ++j) {
                outcome.cells.push_back(seen(stack[0].data_pointer[j]));
                outcome.values.push_back(valueof(stack[0].data_pointer[j]));
            }
            outcome.Has = stack[0].type_details & HAS;
            outcome.operations = operations;
            dereferencepoint(&stack[0]);
            stack[0] = pointer{};
            return outcome;
        }
        work.result = static_cast<data*>(getblockraw(work.cycles * sizeof(data)));
        testing::internal::CaptureStderr();
        try {
            if (way == foldway::runs) {
                outcome.folded = entry.runs(work, Axis::runstep(work.iterations), Axis::stride(work.cycles),
                                            entry.role.fold == Fold::LeftToRight);
            } else {
                if (entry.role.fold == Fold::LeftToRight) foldbyfunction<Axis, Fold::LeftToRight>(work, entry.byaddress);
                else foldbyfunction<Axis, Fold::RightToLeft>(work, entry.byaddress);
                outcome.folded = true;
            }
        } catch (const ErrorJump&) {
            outcome.folded = false;
            // a function that refused leaves its operands above the top
            dereferencepoint(&stack[1]);
            dereferencepoint(&stack[2]);
            stack[1] = stack[2] = pointer{};
        }
        testing::internal::GetCapturedStderr();
        if (outcome.folded) {
            for (uint32_t j = 0; j < work.cycles; ++j) {
                outcome.cells.push_back(seen(work.result[j]));
                outcome.values.push_back(valueof(work.result[j]));
            }
            outcome.Has = work.Has;
            outcome.operations = operations;
            work.writtenfrom = 0;
            work.writtento = work.cycles;
        } else {
            work.writtenfrom = work.writtento = 0;
        }
        discardresult(work);
        dereferencepoint(&stack[0]);
        stack[0] = pointer{};
        return outcome;
    }

    std::vector<data> result;   // the cells of the fold's result block,
    data* resultblock = nullptr;  // which lives until drop()
    uint32_t Has = 0;

    const data& top(uint32_t k = 0) { return stack[0].data_pointer[k]; }
    std::vector<int32_t> shape() {
        std::vector<int32_t> cells;
        for (int32_t k = 0; k < stack[0].rank; ++k) cells.push_back(stack[0].shape_pointer[k].Integer.number);
        return cells;
    }
};

// ---------------------------------------------------------------------------
// The driver: checks, the result's descriptor, the axes.

TEST_F(ReduceTest, SumOfAVectorIsAGenericIntegerScalar) {
    std::vector<data> cells{integer(1, _BOOLEAN_), integer(2, _BOOLEAN_), integer(3, _BOOLEAN_)};
    ASSERT_EQ(run(reduce, ADD, vector(cells)), "");
    EXPECT_EQ(stack[0].rank, 0);
    EXPECT_EQ(stack[0].shape_pointer, nullptr);
    EXPECT_EQ(stack[0].elements, 1u);
    EXPECT_EQ(stack[0].element.depth, 0);
    EXPECT_EQ(stack[0].Named_Union.Processor_Domain[1], 0u);
    EXPECT_EQ(stack[0].type_details, ISSCALAR | HASINTEGER);
    EXPECT_EQ(top().head.type, INTEGER);
    EXPECT_EQ(top().Integer.number, 6);
    EXPECT_EQ(top().head.subtype, _GENERIC_);
    EXPECT_EQ(operations, 3);
}

TEST_F(ReduceTest, MatrixAlongBothAxes) {
    // Shape (3, 2): rows of three adjacent cells 1 2 3 and 4 5 6.
    auto matrix = [] {
        std::vector<data> cells;
        for (int n = 1; n <= 6; ++n) cells.push_back(integer(n));
        return value(cells, {3, 2});
    };
    ASSERT_EQ(run(reduce, ADD, matrix()), "");
    EXPECT_EQ(stack[0].rank, 1);
    EXPECT_EQ(shape(), (std::vector<int32_t>{2}));
    EXPECT_EQ(stack[0].type_details, ISVECTOR | HASINTEGER);
    EXPECT_EQ(top(0).Integer.number, 6);
    EXPECT_EQ(top(1).Integer.number, 15);
    drop();

    ASSERT_EQ(run(reducelastaxis, ADD, matrix()), "");
    EXPECT_EQ(shape(), (std::vector<int32_t>{3}));
    EXPECT_EQ(top(0).Integer.number, 5);
    EXPECT_EQ(top(1).Integer.number, 7);
    EXPECT_EQ(top(2).Integer.number, 9);
    drop();

    ASSERT_EQ(run(reduce, MULTIPLY, matrix()), "");
    EXPECT_EQ(top(0).Integer.number, 6);
    EXPECT_EQ(top(1).Integer.number, 120);
    drop();

    ASSERT_EQ(run(reducelastaxis, MULTIPLY, matrix()), "");
    EXPECT_EQ(top(0).Integer.number, 4);
    EXPECT_EQ(top(1).Integer.number, 10);
    EXPECT_EQ(top(2).Integer.number, 18);
}

TEST_F(ReduceTest, RankThreeKeepsTheOtherAxes) {
    std::vector<data> cells;
    for (int n = 0; n < 24; ++n) cells.push_back(integer(n));
    ASSERT_EQ(run(reduce, ADD, value(cells, {2, 3, 4})), "");
    EXPECT_EQ(stack[0].rank, 2);
    EXPECT_EQ(shape(), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(stack[0].type_details & IS, ISARRAY);
    EXPECT_EQ(top(0).Integer.number, 0 + 1);
    EXPECT_EQ(top(11).Integer.number, 22 + 23);
    drop();

    ASSERT_EQ(run(reducelastaxis, ADD, value(cells, {2, 3, 4})), "");
    EXPECT_EQ(shape(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(top(0).Integer.number, 0 + 6 + 12 + 18);
    EXPECT_EQ(top(5).Integer.number, 5 + 11 + 17 + 23);
}

TEST_F(ReduceTest, OneElementResultIsNotMarkedOneElement) {
    ASSERT_EQ(run(reduce, ADD, value({integer(2), integer(5)}, {2, 1})), "");
    EXPECT_EQ(stack[0].rank, 1);
    EXPECT_EQ(stack[0].type_details & IS, ISVECTOR);
    EXPECT_EQ(top().Integer.number, 7);
}

TEST_F(ReduceTest, LastAxisKeepsAnUnsharedShapeAndCopiesAShared) {
    std::vector<data> cells;
    for (int n = 1; n <= 6; ++n) cells.push_back(integer(n));
    pointer argument = value(cells, {3, 2});
    data* shape = argument.shape_pointer;
    ASSERT_EQ(run(reducelastaxis, ADD, argument), "");
    EXPECT_EQ(stack[0].shape_pointer, shape);
    EXPECT_EQ(blockcount(shape), 1);
    drop();

    pointer variable = value(cells, {3, 2});  // a variable's value, pushed
    pointer pushed = variable;
    referencepoint(&pushed);
    ASSERT_EQ(run(reducelastaxis, ADD, pushed), "");
    EXPECT_NE(stack[0].shape_pointer, variable.shape_pointer);
    EXPECT_EQ(blockcount(variable.shape_pointer), 1);
    EXPECT_EQ(blockcount(variable.data_pointer), 1);
    EXPECT_EQ(variable.shape_pointer[0].Integer.number, 3);
    EXPECT_EQ(variable.shape_pointer[1].Integer.number, 2);
    EXPECT_EQ(variable.data_pointer[5].Integer.number, 6);
    dereferencepoint(&variable);
}

TEST_F(ReduceTest, AScalarIsItsOwnReduction) {
    // Neither the function nor the element type is looked at.
    ASSERT_EQ(run(reduce, NAND, value({character('a')}, {})), "");
    EXPECT_EQ(stack[0].type_details, ISSCALAR | HASASCII);
    EXPECT_EQ(top().Ascii.character, 'a');
    drop();
    pointer address = value({integer(1)}, {});
    address.type_details |= ISADDRESS;
    EXPECT_EQ(run(reduce, ADD, address), "145 - ADDRESS is not a valid argument to operator reduce/scan.");
}

TEST_F(ReduceTest, RefusalsLeaveTheArgumentAsItWas) {
    struct refusal {
        uint16_t function;
        pointer (*argument)();
        const char* message;
    } refusals[] = {
        {NAND, [] { return integers({1, 0, 1}); }, "79 - missing scalar function/operator to the left of REDUCE/SCAN operator."},
        {NOR, [] { return integers({1, 0, 1}); }, "79 - missing scalar function/operator to the left of REDUCE/SCAN operator."},
        {REDUCE, [] { return integers({1, 0, 1}); }, "79 - missing scalar function/operator to the left of REDUCE/SCAN operator."},
        {ADD, [] { return vector({character('a'), character('b')}); }, "75 - only comparison / bitwise logic can be applied to character data."},
        {AND, [] { return vector({character('a'), character('b')}); }, "75 - only comparison / bitwise logic can be applied to character data."},
        {ADD, [] { pointer p = integers({1, 2}); p.type_details |= ISADDRESS; return p; }, "145 - ADDRESS is not a valid argument to operator reduce/scan."},
    };
    for (const refusal& r : refusals) {
        pointer argument = r.argument();
        EXPECT_EQ(run(reduce, r.function, argument), r.message);
        EXPECT_EQ(std::memcmp(&stack[0], &argument, sizeof(pointer)), 0) << r.message;
        drop();
    }
}

TEST_F(ReduceTest, EmptyArguments) {
    // A reduced axis of no cells would need the function's identity.
    EXPECT_EQ(run(reduce, ADD, integers({})), "13 - an empty vector and undefined identity in reduce.");
    EXPECT_EQ(stack[0].rank, 1);
    EXPECT_EQ(stack[0].type_details & ISEMPTY, ISEMPTY);
    drop();
    EXPECT_EQ(run(reducelastaxis, MINIMUM, integers({})), "13 - an empty vector and undefined identity in reduce.");
    drop();
    EXPECT_EQ(run(reduce, ADD, value({}, {0, 3})), "13 - an empty vector and undefined identity in reduce.");
    drop();

    // No runs at all: an empty result of the reduced shape.
    ASSERT_EQ(run(reduce, ADD, value({}, {3, 0})), "");
    EXPECT_EQ(stack[0].rank, 1);
    EXPECT_EQ(shape(), (std::vector<int32_t>{0}));
    EXPECT_EQ(stack[0].elements, 0u);
    EXPECT_EQ(stack[0].data_pointer, nullptr);
    EXPECT_EQ(stack[0].type_details & IS, ISEMPTY | ISVECTOR);
    drop();
    ASSERT_EQ(run(reducelastaxis, SUBTRACT, value({}, {0, 3, 2})), "");
    EXPECT_EQ(shape(), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(stack[0].type_details & IS, ISEMPTY | ISARRAY);
    EXPECT_EQ(operations, 0);
}

// ---------------------------------------------------------------------------
// The inline arithmetic.

TEST_F(ReduceTest, IntegerSumsBeyondTheIntegerRange) {
    ASSERT_EQ(run(reduce, ADD, integers({1073741823, 1073741823, 1})), "");
    EXPECT_EQ(top().head.type, INTEGER);
    EXPECT_EQ(top().Integer.number, 2147483647);
    drop();

    ASSERT_EQ(run(reduce, ADD, integers({1073741823, 1073741823, 2})), "");
    EXPECT_EQ(top().head.type, REAL);
    EXPECT_EQ(top().Real.number, 2147483648.0);
    EXPECT_EQ(stack[0].type_details, ISSCALAR | HASREAL);
    drop();

    ASSERT_EQ(run(reduce, ADD, integers({-1073741823, -1073741823, -2})), "");
    EXPECT_EQ(top().head.type, REAL);
    EXPECT_EQ(top().Real.number, -2147483648.0);
    drop();

    // One row beyond the bound: INTEGER and REAL cells side by side.
    ASSERT_EQ(run(reduce, ADD, value({integer(1073741823), integer(1073741823), integer(2), integer(1), integer(2), integer(3)}, {3, 2})), "");
    EXPECT_EQ(top(0).head.type, REAL);
    EXPECT_EQ(top(1).head.type, INTEGER);
    EXPECT_EQ(stack[0].type_details, ISVECTOR | HASINTEGER | HASREAL | COMPLEXED);
    drop();

    // Every row beyond it: the flags name the REAL kind alone.
    ASSERT_EQ(run(reducelastaxis, MULTIPLY, value({integer(65536), integer(-65536), integer(65536), integer(65536)}, {2, 2})), "");
    EXPECT_EQ(top(0).Real.number, 4294967296.0);
    EXPECT_EQ(top(1).Real.number, -4294967296.0);
    EXPECT_EQ(stack[0].type_details, ISVECTOR | HASREAL);
}

TEST_F(ReduceTest, IntegerSumsOfEveryLengthAroundTheUnrolledStep) {
    // The sum of adjacent integers is taken four cells at a time with a tail:
    // every length from 1 to 11 and every place of one large cell must give
    // the exact sum, INTEGER up to 2147483647 and REAL beyond.
    for (uint32_t length = 1; length <= 11; ++length) {
        for (uint32_t large = 0; large < length; ++large) {
            std::vector<data> cells;
            int64_t exact = 0;
            for (uint32_t i = 0; i < length; ++i) {
                int32_t n = i == large ? 1073741823 : (i % 2 ? -int32_t(i) : 1073741000 + int32_t(i));
                cells.push_back(integer(n));
                exact += n;
            }
            ASSERT_EQ(run(reduce, ADD, vector(cells)), "");
            if (exact <= 2147483647 && exact >= -2147483647) {
                EXPECT_EQ(top().head.type, INTEGER) << length << " " << large;
                EXPECT_EQ(top().Integer.number, exact) << length << " " << large;
            } else {
                EXPECT_EQ(top().head.type, REAL) << length << " " << large;
                EXPECT_EQ(top().Real.number, double(exact)) << length << " " << large;
            }
            drop();
        }
    }
}

TEST_F(ReduceTest, NonCommutativeFoldsGoRightToLeft) {
    ASSERT_EQ(run(reduce, SUBTRACT, integers({10, 4, 3})), "");
    EXPECT_EQ(top().Integer.number, 9);  // 10 - (4 - 3)
    drop();
    ASSERT_EQ(run(reduce, SUBTRACT, integers({1, 2, 3, 4})), "");
    EXPECT_EQ(top().Integer.number, -2);  // 1 - 2 + 3 - 4
    drop();

    ASSERT_EQ(run(reduce, DIVIDE, integers({8, 4, 2})), "");
    EXPECT_EQ(top().head.type, REAL);
    EXPECT_EQ(top().Real.number, 4.0);  // 8 / (4 / 2)
    EXPECT_EQ(stack[0].type_details, ISSCALAR | HASREAL);
    drop();
    ASSERT_EQ(run(reduce, DIVIDE, integers({7})), "");
    EXPECT_EQ(top().head.type, REAL);
    EXPECT_EQ(top().Real.number, 7.0);
    drop();
    ASSERT_EQ(run(reduce, DIVIDE, integers({1, 0})), "");
    EXPECT_EQ(top().Real.number, INFINITY);
    drop();

    // Along the last axis each column folds right to left as well.
    ASSERT_EQ(run(reducelastaxis, SUBTRACT, value({realcell(10), realcell(20), realcell(4), realcell(5), realcell(3), realcell(1)}, {2, 3})), "");
    EXPECT_EQ(top(0).Real.number, 9.0);   // 10 - (4 - 3)
    EXPECT_EQ(top(1).Real.number, 16.0);  // 20 - (5 - 1)
}

TEST_F(ReduceTest, HypercomplexProductsKeepTheirOrder) {
    ASSERT_EQ(run(reduce, MULTIPLY, vector({quaternioncell(0, 1, 0, 0), quaternioncell(0, 0, 1, 0)})), "");
    EXPECT_EQ(top().head.type, QUATERNION);
    EXPECT_EQ(top().Quaternion.number.k, 1.0);  // i j = k
    drop();
    ASSERT_EQ(run(reduce, MULTIPLY, vector({quaternioncell(0, 0, 1, 0), quaternioncell(0, 1, 0, 0)})), "");
    EXPECT_EQ(top().Quaternion.number.k, -1.0);  // j i = -k
    drop();

    // Octonions do not associate: e1 (e2 e4) differs from (e1 e2) e4.
    ASSERT_EQ(run(reduce, MULTIPLY, vector({octonioncell({0, 1}), octonioncell({0, 0, 1}), octonioncell({0, 0, 0, 0, 1})})), "");
    ASSERT_EQ(top().head.type, OCTONION);
    const octonion& x = octonionof(top());
    // e2 e4 = e6 (j l = n), then e1 e6 = -e7 (i n = -o).
    EXPECT_EQ(x.o, -1.0);
    EXPECT_EQ(x.real + x.i + x.j + x.k + x.l + x.m + x.n, 0.0);
    EXPECT_EQ(stack[0].type_details, ISSCALAR | HASOCTONION);
    drop();

    ASSERT_EQ(run(reduce, DIVIDE, vector({complexcell(1, 1), complexcell(0, 1)})), "");
    EXPECT_EQ(top().Complex.number.real, 1.0);  // (1 + i) / i = 1 - i
    EXPECT_EQ(top().Complex.number.imaginary, -1.0);
    EXPECT_EQ(top().head.subtype, _GENERIC_);
    drop();

    // A quotient whose plain form leaves the range beside parts within it is
    // formed again, as DIVIDE forms it: 1e300 / (1e160 + 1e300i) is
    // 1e-140 - i, where the divisor's sum of squares overflows.
    for (pointer argument : {vector({complexcell(1e300, 0), complexcell(1e160, 1e300)}),
                             vector({quaternioncell(1e300, 0, 0, 0), quaternioncell(1e160, 1e300, 0, 0)})}) {
        ASSERT_EQ(run(reduce, DIVIDE, argument), "");
        const double* parts = &top().Complex.number.real;
        EXPECT_NEAR(parts[0], 1e-140, 1e-152);
        EXPECT_EQ(parts[1], -1.0);
        drop();
    }
}

TEST_F(ReduceTest, MixedSums) {
    ASSERT_EQ(run(reduce, ADD, vector({integer(1), realcell(2.5), realcell(0.5)})), "");
    EXPECT_EQ(top().head.type, INTEGER);
    EXPECT_EQ(top().Integer.number, 4);
    EXPECT_EQ(stack[0].type_details, ISSCALAR | HASINTEGER);
    drop();

    // Imaginary parts that cancel give a real; a NaN keeps its component.
    ASSERT_EQ(run(reduce, ADD, vector({complexcell(1, 2), complexcell(0.5, -2), integer(1)})), "");
    EXPECT_EQ(top().head.type, REAL);
    EXPECT_EQ(top().Real.number, 2.5);
    drop();
    ASSERT_EQ(run(reduce, ADD, vector({integer(1), octonioncell({0, 0, 0, 0, NAN})})), "");
    EXPECT_EQ(top().head.type, OCTONION);
    drop();

    // A uniform complex sum stays complex.
    ASSERT_EQ(run(reduce, ADD, vector({complexcell(1, 2), complexcell(1, -2)})), "");
    EXPECT_EQ(top().head.type, COMPLEX);
    drop();

    // Along the last axis, kinds per result cell.
    ASSERT_EQ(run(reducelastaxis, ADD, value({integer(1), complexcell(0, 1), realcell(0.5), integer(2)}, {2, 2})), "");
    EXPECT_EQ(top(0).head.type, REAL);
    EXPECT_EQ(top(0).Real.number, 1.5);
    EXPECT_EQ(top(1).head.type, COMPLEX);
    EXPECT_EQ(stack[0].type_details, ISVECTOR | HASREAL | HASCOMPLEX | COMPLEXED);
    drop();

    // A character among numbers is refused before anything is folded.
    pointer charactermixed = vector({integer(1), character('x')});
    EXPECT_EQ(run(reduce, ADD, charactermixed), "75 - only comparison / bitwise logic can be applied to character data.");
}

TEST_F(ReduceTest, InlineFoldsAlongBothAxesAgree) {
    // A column of a matrix along the last axis equals the same cells as a
    // vector along the first, in every element type and operation.
    std::vector<std::vector<data>> columns = {
        {integer(7), integer(-3), integer(2)},
        {realcell(1.5), realcell(-0.25), realcell(3)},
        {complexcell(1, 2), complexcell(-1, 0.5), complexcell(2, 2)},
        {quaternioncell(1, 2, 3, 4), quaternioncell(0, 1, 0, 1), quaternioncell(2, 0, 1, 0)},
    };
    for (uint16_t function : {ADD, SUBTRACT, MULTIPLY, DIVIDE}) {
        for (const std::vector<data>& column : columns) {
            ASSERT_EQ(run(reduce, function, vector(column)), "");
            data alone = top();
            drop();
            // Shape (2, 3): column 0 holds the cells, column 1 zeros of their type.
            std::vector<data> matrix;
            for (const data& c : column) {
                matrix.push_back(c);
                data zero = c;
                std::memset(&zero.Quaternion.number, 0, sizeof(zero.Quaternion.number));
                zero.Quaternion.number.real = 1;
                matrix.push_back(zero);
            }
            ASSERT_EQ(run(reducelastaxis, function, value(matrix, {2, 3})), "");
            EXPECT_EQ(std::memcmp(&top(0), &alone, sizeof(data)), 0) << "token " << function << " type " << column[0].head.type;
            drop();
        }
    }
}

TEST_F(ReduceTest, OctonionArgumentsComeOutUnchanged) {
    pointer variable = vector({octonioncell({1, 2}), octonioncell({3, 4}), octonioncell({5, 6})});
    variable.type_details = ISVECTOR | HASOCTONION;
    pointer pushed = variable;
    referencepoint(&pushed);
    ASSERT_EQ(run(reduce, ADD, pushed), "");
    EXPECT_EQ(octonionof(top()).real, 9.0);
    EXPECT_EQ(octonionof(top()).i, 12.0);
    EXPECT_NE(top().Subarray.pointer, variable.data_pointer[0].Subarray.pointer);
    drop();
    EXPECT_EQ(octonionof(variable.data_pointer[0]).real, 1.0);
    EXPECT_EQ(octonionof(variable.data_pointer[2]).i, 6.0);
    dereferencepoint(&variable);
}

// ---------------------------------------------------------------------------
// The fold through the dyadic functions.

TEST_F(ReduceTest, FoldDirectionsThroughAFunction) {
    ASSERT_EQ((foldwith<FirstAxis, Fold::RightToLeft>(testminus, integers({10, 4, 3}), 3)), "");
    EXPECT_EQ(calls, (std::vector<std::string>{"4,3", "10,1"}));
    EXPECT_EQ(result[0].Real.number, 9.0);
    EXPECT_EQ(Has, HASREAL);
    calls.clear();
    drop();

    ASSERT_EQ((foldwith<FirstAxis, Fold::LeftToRight>(testminus, integers({10, 4, 3}), 3)), "");
    EXPECT_EQ(calls, (std::vector<std::string>{"10,4", "6,3"}));
    EXPECT_EQ(result[0].Real.number, 3.0);
    calls.clear();
    drop();

    // Shape (2, 3) along the last axis: runs 1 3 5 and 2 4 6, the last run first.
    ASSERT_EQ((foldwith<LastAxis, Fold::RightToLeft>(testminus, value({integer(1), integer(2), integer(3), integer(4), integer(5), integer(6)}, {2, 3}), 3)), "");
    EXPECT_EQ(calls, (std::vector<std::string>{"4,6", "2,-2", "3,5", "1,-2"}));
    EXPECT_EQ(result[0].Real.number, 3.0);
    EXPECT_EQ(result[1].Real.number, 4.0);
}

TEST_F(ReduceTest, ARunOfOneCallsNothingAndKeepsTheCell) {
    std::vector<data> cells{realcell(2.5, _LOGICAL_)};
    cells[0].Real.subdetail = _PROBABLE_;
    ASSERT_EQ((foldwith<FirstAxis, Fold::RightToLeft>(testfails, vector(cells), 1)), "");
    EXPECT_EQ(result[0].head.type, REAL);
    EXPECT_EQ(result[0].head.subtype, _LOGICAL_);
    EXPECT_EQ(result[0].head.subdetail, _PROBABLE_);
    EXPECT_EQ(Has, HASREAL);
    drop();

    // A nested vector of one vector gives that vector as a nested element.
    pointer outer = vector({nested(integers({4, 5}))});
    ASSERT_EQ((foldwith<FirstAxis, Fold::LeftToRight>(testfails, outer, 1)), "");
    ASSERT_EQ(result[0].head.type, SUBARRAY);
    const pointer* inner = static_cast<const pointer*>(result[0].Subarray.pointer);
    EXPECT_EQ(inner->elements, 2u);
    EXPECT_EQ(inner->data_pointer[1].Integer.number, 5);
}

TEST_F(ReduceTest, PushedOctonionsHaveBlocksOfTheirOwn) {
    // The test function writes its result into the left cell's octonion block
    // in place, as the engine does; the argument must not see it.
    pointer variable = vector({octonioncell({1}), octonioncell({2}), octonioncell({3})});
    pointer pushed = variable;
    referencepoint(&pushed);
    void* blocks[3];
    for (int k = 0; k < 3; ++k) blocks[k] = variable.data_pointer[k].Subarray.pointer;
    for (Fold direction : {Fold::LeftToRight, Fold::RightToLeft}) {
        pointer again = variable;
        referencepoint(&again);
        std::string error = direction == Fold::LeftToRight
                                ? foldwith<FirstAxis, Fold::LeftToRight>(testminus, again, 3)
                                : foldwith<FirstAxis, Fold::RightToLeft>(testminus, again, 3);
        ASSERT_EQ(error, "");
        EXPECT_EQ(result[0].head.type, OCTONION);
        EXPECT_EQ(octonionof(result[0]).real, direction == Fold::LeftToRight ? -4.0 : 2.0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(variable.data_pointer[k].Subarray.pointer, blocks[k]);
            EXPECT_EQ(octonionof(variable.data_pointer[k]).real, k + 1.0);
            EXPECT_NE(result[0].Subarray.pointer, blocks[k]);
        }
        drop();
    }
    dereferencepoint(&pushed);
    dereferencepoint(&variable);
}

TEST_F(ReduceTest, APlainFoldReusesItsBlocks) {
    // Each right operand is lent to the function (count 2) and comes back, so
    // a whole fold of plain cells goes round a couple of one-cell blocks.
    std::vector<data> cells;
    for (int n = 0; n < 200; ++n) cells.push_back(integer(n));
    for (Fold direction : {Fold::LeftToRight, Fold::RightToLeft}) {
        rightblocks.clear();
        rightcounts.clear();
        std::string error = direction == Fold::LeftToRight
                                ? foldwith<FirstAxis, Fold::LeftToRight>(testminus, vector(cells), 200)
                                : foldwith<FirstAxis, Fold::RightToLeft>(testminus, vector(cells), 200);
        ASSERT_EQ(error, "");
        ASSERT_EQ(rightcounts.size(), 199u);
        for (int32_t count : rightcounts) EXPECT_EQ(count, 2);
        std::sort(rightblocks.begin(), rightblocks.end());
        EXPECT_LE(std::unique(rightblocks.begin(), rightblocks.end()) - rightblocks.begin(), 3);
        drop();
    }
}

TEST_F(ReduceTest, StackRoomIsTestedOnceBeforeTheFold) {
    stacktop = stack;  // the argument lies in the cell stacktop
    EXPECT_EQ((foldwith<FirstAxis, Fold::RightToLeft>(testminus, integers({1, 2, 3}), 3)), "806 - stack full.");
    EXPECT_TRUE(calls.empty());
    drop();
    stacktop = stack + 1;  // one lower: the fold uses stacktop and the cell after it
    EXPECT_EQ((foldwith<FirstAxis, Fold::RightToLeft>(testminus, integers({1, 2, 3}), 3)), "");
}

// Every fold that stands for the fold through the function, the fold of
// plain runs and the runs of one cell too, asks for the two cells above the
// top before it folds; the inline arithmetic needs none.
TEST_F(ReduceTest, EveryFoldThroughAFunctionAsksForStackRoomFirst) {
    stacktop = stack;  // the argument lies in the cell stacktop
    const pointer arguments[] = {integers({5, 6, 7}), integers({5}), vector({integer(5), realcell(6.5)})};
    for (const pointer& argument : arguments) {
        EXPECT_EQ(run(reduce, MINIMUM, argument), "806 - stack full.");
        EXPECT_EQ(std::memcmp(&stack[0], &argument, sizeof(pointer)), 0);
        drop();
    }
    ASSERT_EQ(run(reduce, ADD, integers({5, 6, 7})), "");
    EXPECT_EQ(top().Integer.number, 18);
}

// Through the driver, a run of one cell comes back whole for every function
// folded through its dyadic function: its subtype, qualifiers and name, the
// name held by the argument and by the result alike; an enclosed scalar
// gives its own cell.
TEST_F(ReduceTest, RunsOfOneKeepTheirCellsWholeThroughTheDriver) {
    // Shape (1, 2) along the first axis and (2, 1) along the last: two runs of one.
    for (auto operation : {reduce, reducelastaxis}) {
        data named = realcell(3.141592653589793);
        named.Real.subdetail = NAMED;
        named.Real.name_pointer = stringdup("#PI");
        pointer held = value({named, integer(4, _BOOLEAN_)}, operation == reduce ? std::vector<int32_t>{1, 2}
                                                                                 : std::vector<int32_t>{2, 1});
        pointer pushed = held;
        referencepoint(&pushed);
        ASSERT_EQ(run(operation, MAXIMUM, pushed), "");
        ASSERT_EQ(stack[0].elements, 2u);
        EXPECT_EQ(stack[0].type_details & (uint32_t(HAS) | COMPLEXED), uint32_t(HASREAL | HASINTEGER | COMPLEXED));
        EXPECT_STREQ(cellname(top(0)), "#PI");
        EXPECT_EQ(top(0).Real.number, 3.141592653589793);
        EXPECT_EQ(top(1).head.subtype, _BOOLEAN_);
        drop();
        EXPECT_STREQ(cellname(held.data_pointer[0]), "#PI");
        dereferencepoint(&held);
    }

    pointer enclosed = vector({nested(scalar(integer(1, _BOOLEAN_)))});
    ASSERT_EQ(run(reduce, MINIMUM, enclosed), "");
    EXPECT_EQ(stack[0].rank, 0);
    EXPECT_EQ(top().head.type, INTEGER);
    EXPECT_EQ(top().head.subtype, _BOOLEAN_);
    EXPECT_EQ(stack[0].type_details & HAS, uint32_t(HASINTEGER));
}

TEST_F(ReduceTest, AFailingFunctionEndsTheReductionAndLeavesTheArgument) {
    pointer argument = integers({3, 1, 2});
    cell.element.operator_.adverb = MINIMUM;
    EXPECT_EQ((foldwith<FirstAxis, Fold::RightToLeft>(testfails, argument, 3)),
              "993 - instruction ignored -- not implemented yet.");
    EXPECT_EQ(std::memcmp(&stack[0], &argument, sizeof(pointer)), 0);
    // What the failed function's operands hold is left to it: release them here.
    dereferencepoint(&stack[1]);
    dereferencepoint(&stack[2]);
    stack[1] = stack[2] = pointer{};
}

// A pending interrupt is raised at the next step of a fold through the
// function; the argument stays as it was.
TEST_F(ReduceTest, APendingInterruptIsRaisedAtAStepOfTheFold) {
    pointer argument = vector({nested(integers({1, 2})), nested(integers({3, 4})), nested(integers({5, 6}))});
    interrupt_pending = SIGINT;
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(reduce, ADD, argument), "jumped");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("** User interrupt. **"), std::string::npos);
    EXPECT_EQ(interrupt_pending, 0);
    A_Problem = 0;
    EXPECT_EQ(std::memcmp(&stack[0], &argument, sizeof(pointer)), 0);
}

TEST_F(ReduceTest, NestedSumsGoThroughAdd) {
    // SUM of the nested vector (1 2) (3 4) calls add once.
    pointer argument = vector({nested(integers({1, 2})), nested(integers({3, 4}))});
    std::string error = run(reduce, ADD, argument);
    ASSERT_EQ(error, "");
    EXPECT_EQ(stack[0].rank, 0);
    ASSERT_EQ(top().head.type, SUBARRAY);
    const pointer* sum = static_cast<const pointer*>(top().Subarray.pointer);
    EXPECT_EQ(sum->data_pointer[0].Integer.number, 4);
    EXPECT_EQ(sum->data_pointer[1].Integer.number, 6);
    EXPECT_EQ(operations, 2 + 2);
}

// ---------------------------------------------------------------------------
// Every fold a reduction takes instead of the fold through the function gives
// the function's answer. The fold of plain runs by a function's own rules:
// the same cells, kinds and operation count where the function succeeds, and
// no answer of its own where the function refuses. The inline folds (ADD,
// and SUBTRACT, MULTIPLY and DIVIDE of one type of number), taken through the
// driver: the same parts to the bit, in the kinds of their own (asinline).

TEST_F(ReduceTest, EveryFoldOfAReductionFoldsAsThroughTheFunction) {
    auto ints = [](std::initializer_list<int32_t> numbers, uint16_t subtype = _NUMBER_) {
        std::vector<data> cells;
        for (int32_t n : numbers) cells.push_back(integer(n, subtype));
        return cells;
    };
    auto reals = [](std::initializer_list<double> numbers) {
        std::vector<data> cells;
        for (double x : numbers) cells.push_back(realcell(x));
        return cells;
    };
    auto chars = [](const char* text) {
        std::vector<data> cells;
        for (const char* c = text; *c; ++c) cells.push_back(character(static_cast<unsigned char>(*c)));
        return cells;
    };
    // Cells whose qualifiers differ from one to the next: a result that keeps
    // the qualifiers of the cell it overwrites shows which cell that was.
    auto qualified = [](std::vector<data> cells) {
        static const uint16_t subtypes[] = {_BOOLEAN_, _NUMBER_, _LOGICAL_, _GENERIC_};
        for (size_t k = 0; k < cells.size(); ++k) {
            cells[k].head.subtype = subtypes[k % 4];
            cells[k].head.subdetail = k % 3 == 1 ? _PROBABLE_ : 0;
        }
        return cells;
    };
    auto c = [](double re, double im) { return complexcell(re, im); };
    auto q = [](double r, double i, double j, double k) { return quaternioncell(r, i, j, k); };
    recordedblocks blocks;  // the octonions' blocks
    const double inf = INFINITY;
    const int32_t bound = MAXLONG;
    std::vector<std::vector<data>> arguments = {
        ints({3, 1, 4, 1, 5, 9, 2, 6}), ints({2147483647, 1, 1, -2}), ints({-2147483647, -1, -1, 0}),
        ints({0, 1, 1, 0}), ints({1, 1, 1, 1}), ints({0, 0}), ints({-2, 3, 0, 5}), ints({7}),
        ints({1, 0, 1, 1, 0, 0}, _BOOLEAN_), ints({2, 3, -1, 2, 2, 0}),
        // sums and differences that cross the integer bound on the way
        ints({bound, 1, -1, -2}), ints({-bound, -1, 5, bound}), ints({bound, bound, -bound, -bound}),
        ints({46341, 46341, 2, -1}),
        qualified(ints({5, 2, 8, 2, 7, 1, 1, 9})), qualified(ints({1, 0, 0, 1, 1, 0, 1, 1})),
        reals({1.5, -0.25, 3, 0.5}), reals({NAN, 1, 2, NAN}), reals({inf, -inf, 0, 2}), reals({-0.0, 0.0}),
        reals({1, 1 + 1e-15, 1 - 1e-15, 1}), reals({0.5, 0.25, 1, 0.75}), reals({-8, 1.0 / 3, 2, -0.5}),
        reals({2.5}), reals({1, NAN, -inf, 2, NAN, 0.5}), reals({1e-300, 1e300, -1e-300, 2}),
        reals({1, 1 + 1e-11, 1 + 2e-11, 1}), qualified(reals({0.5, 1.5, -2.5, 1.5, 0.25, 3})),
        chars("hello, w"), chars("ba"), chars("z"), qualified(chars("quenth")),
        // complex numbers and quaternions, ordered by signed magnitude: ties
        // (3i4 and 4i3 and 5), keys that round alike (the exact comparison),
        // NaN, infinite and signed zero parts
        {c(3, 4), c(1, -1), c(4, 3), c(0, 0), c(-2, 5), c(0.5, 0), c(-0.0, 0.0), c(5, 0)},
        {c(1e300, 0), c(1e160, 1e300), c(1e300, 1e-300), c(-1e300, 0)},
        {c(NAN, 1), c(2, 2), c(1, inf), c(-inf, 0), c(0, -0.0), c(2, NAN)},
        qualified({c(1, 2), c(2, 1), c(-1, 2), c(1, 2), c(0, 3), c(3, 0)}), {c(2, -3)},
        {q(1, 2, 3, 4), q(0, 0, 1, 0), q(4, 3, 2, 1), q(-1, 0, 0, 0), q(NAN, 0, 0, 1), q(0, -0.0, 0, 0)},
        qualified({q(1, 1, 1, 1), q(2, 0, 0, 0), q(0, 0, 0, -2), q(1, 1, 1, 1)}),
        // mixed: integers and reals, with a sum past the integer bound and a
        // NaN; numbers of every kind but octonions; characters with numbers
        {integer(3), realcell(2.5), integer(-1), realcell(-0.0), integer(7), realcell(7), integer(0), realcell(0.25)},
        {integer(bound), realcell(1.5), integer(bound), integer(2), realcell(NAN), integer(1)},
        qualified({realcell(1.5), integer(1), integer(0), realcell(1), integer(1), realcell(0.5)}),
        {integer(1), c(0, 1), realcell(-2.5), q(0, 1, 0, 0), c(3, 4), integer(5), q(2, 0, 0, 0), realcell(1)},
        {c(0, 1), integer(1), c(1, 0), integer(-1), c(NAN, 0), realcell(1)},
        {character('a'), integer(1), character('b'), integer(0)},
    };
    // Octonions are left to the fold through the function.
    const data o1 = blocks.octonioncell({1, 2, 3, 4, 5, 6, 7, 8}), o2 = blocks.octonioncell({0, 0, 0, 0, 1}),
               o3 = blocks.octonioncell({2});
    arguments.push_back({o1, o2, o3, o1});
    arguments.push_back({o1, integer(2), o2, c(1, 1)});
    // #CT as the default, and a tolerance that ties the reals 1e-11 apart.
    for (double tolerance : {-1.0, 1e-10}) {
        if (tolerance >= 0) quadcells[QUADCT] = scalar(realcell(tolerance));
        int byruns = 0, inlined = 0;
        for (const operationentry& entry : operationtable) {
            if (!entry.role.folds || !entry.byaddress) continue;
            for (const std::vector<data>& cells : arguments) {
                const uint32_t kinds = kindsof(cells);
                if (entry.role.refusescharacters && (kinds & HASASCII)) continue;  // 75 before any fold
                // The way the driver folds such an argument, as reduction<> chooses it.
                const bool inline_ = (entry.role.inlined == Inline::Add && !(kinds & STRUCTURED)) ||
                                     (entry.role.inlined == Inline::Uniform && !(kinds & (COMPLEXED | STRUCTURED)));
                if (!inline_ && !entry.runs) continue;  // through the function alone
                const bool octonion = kinds & HASOCTONION;
                std::vector<std::vector<int32_t>> shapes = {{int32_t(cells.size())}};
                if (cells.size() % 2 == 0) shapes.push_back({2, int32_t(cells.size() / 2)});
                for (const std::vector<int32_t>& shape : shapes) {
                    SCOPED_TRACE(std::string(Instructions[entry.token]) + " of " + seen(cells[0]) + ", rank " +
                                 std::to_string(shape.size()) + ", #CT " + std::to_string(tolerance));
                    for (int axis = 0; axis < 2; ++axis) {
                        const foldway way = inline_ ? foldway::driver : foldway::runs;
                        foldoutcome fast = foldalong(axis, way, entry, cells, shape);
                        foldoutcome slow = foldalong(axis, foldway::function, entry, cells, shape);
                        if (octonion && !inline_) EXPECT_FALSE(fast.folded) << "axis " << axis;
                        else EXPECT_EQ(fast.folded, slow.folded) << "axis " << axis;
                        if (!fast.folded || !slow.folded) continue;
                        if (inline_) {
                            ++inlined;
                            expectinline(fast, slow, entry.token, kinds, cells[0].head.type);
                            continue;
                        }
                        ++byruns;
                        EXPECT_EQ(fast.cells, slow.cells) << "axis " << axis;
                        EXPECT_EQ(fast.Has, slow.Has) << "axis " << axis;
                        EXPECT_EQ(fast.operations, slow.operations) << "axis " << axis;
                    }
                }
            }
        }
        EXPECT_GT(byruns, 0);
        EXPECT_GT(inlined, 0);
    }
    dereferencepoint(&quadcells[QUADCT]);
    quadcells[QUADCT] = pointer{};
}



// Random runs of every kind, with NaN, infinite and signed zero parts and
// products that leave the range on the way, for every function a reduction
// folds: each inline fold gives the fold through its function, part for part
// to the bit, in its own kinds; the fold of runs by a function's own rules
// gives its cells exactly, or refuses where the function refuses.
TEST_F(ReduceTest, RandomFoldsGiveTheFunctionsFoldBitForBit) {
    std::mt19937_64 draw(73);
    auto uniformunit = [&] { return double(draw() >> 11) * 0x1p-53; };
    auto pick = [&](uint32_t n) { return uint32_t(draw() % n); };
    // A real: now and then a special value, else of a scale the vector chose
    // (products of several 1e100s overflow).
    auto real = [&](int scale) {
        static const double specials[] = {0.0, -0.0, INFINITY, -INFINITY, NAN, -NAN, 1.0, -1.0, 0.5,
                                          1e308, -1.7e308, 4.9e-324, -1e-310, 2.0};
        if (pick(5) == 0) return specials[pick(std::size(specials))];
        const double m = (uniformunit() * 2 - 1) * 4;
        return std::ldexp(m, scale + int(pick(21)) - 10);
    };
    auto integerof = [&]() -> int32_t {
        static const int32_t specials[] = {0, 1, -1, 2, -2, 46341, -65536, 2147483647, -2147483647, 1073741824};
        switch (pick(4)) {
        case 0: return specials[pick(std::size(specials))];
        case 1: return int32_t(pick(4294967295u) - 2147483647u);
        default: return int32_t(pick(41)) - 20;
        }
    };
    recordedblocks blocks;
    auto cellof = [&](uint32_t type, int scale) {
        switch (type) {
        case INTEGER: return integer(integerof());
        case REAL: return realcell(real(scale));
        case COMPLEX: return complexcell(real(scale), real(scale));
        case QUATERNION: return quaternioncell(real(scale), real(scale), real(scale), real(scale));
        default:
            return blocks.octonioncell({real(scale), real(scale), real(scale), real(scale), real(scale),
                                        real(scale), real(scale), real(scale)});
        }
    };
    const uint32_t types[] = {INTEGER, REAL, COMPLEX, QUATERNION, OCTONION, 0};  // 0: mixed
    int compared = 0;
    for (const operationentry& entry : operationtable) {
        if (!entry.role.folds || !entry.byaddress) continue;
        const uint16_t token = entry.token;
        const bool arithmetic = entry.role.inlined != Inline::Never;
        for (uint32_t type : types) {
            for (int trial = 0; trial < (arithmetic ? 500 : 60); ++trial) {
                const int scale = pick(3) == 0 ? 330 : pick(2) ? 0 : -330;  // large, small or near 1
                const uint32_t n = 1 + pick(7);
                std::vector<data> cells;
                for (uint32_t k = 0; k < n; ++k) cells.push_back(cellof(type ? type : types[pick(5)], scale / 10));
                const uint32_t kinds = kindsof(cells);
                const bool inline_ = (entry.role.inlined == Inline::Add) ||
                                     (entry.role.inlined == Inline::Uniform && !(kinds & COMPLEXED));
                if (!inline_ && !entry.runs) continue;  // through the function alone
                std::vector<std::vector<int32_t>> shapes = {{int32_t(n)}};
                if (n % 2 == 0) shapes.push_back({int32_t(n / 2), 2});
                for (const std::vector<int32_t>& shape : shapes) {
                    for (int axis = 0; axis < 2; ++axis) {
                        const foldway way = inline_ ? foldway::driver : foldway::runs;
                        foldoutcome fast = foldalong(axis, way, entry, cells, shape);
                        foldoutcome slow = foldalong(axis, foldway::function, entry, cells, shape);
                        std::string argument;
                        for (const data& cell : cells) argument += " (" + seen(cell) + ")";
                        SCOPED_TRACE(std::string(Instructions[token]) + " along axis " + std::to_string(axis) +
                                     " of rank " + std::to_string(shape.size()) + ":" + argument);
                        if (!inline_ && (kinds & HASOCTONION)) {
                            EXPECT_FALSE(fast.folded);  // left to the fold through the function
                            continue;
                        }
                        ASSERT_EQ(fast.folded, slow.folded);
                        if (!fast.folded) continue;  // the function refused, and the fold of runs with it
                        if (inline_) expectinline(fast, slow, token, kinds, cells[0].head.type);
                        else EXPECT_EQ(fast.cells, slow.cells);
                        ++compared;
                    }
                }
                if (HasFailure()) return;
            }
        }
    }
    EXPECT_GT(compared, 4 * 6 * 500 * 2);
}

}  // namespace
