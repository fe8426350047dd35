// driver.h: the driver of REDUCE and REDUCELASTAXIS and their inline
// arithmetic.
//
// `reduction<Axis>` is the whole of both operations: reductions.cpp
// instantiates it along shape cell 0 and along the last shape cell. It
// checks the argument and the function, folds (inline for addition of any
// argument but a nested one, and for subtraction, multiplication and
// division of numbers of one type; otherwise runs of one cell as they are,
// runs of characters and of numbers other than octonions, of one type or
// mixed, by the functions' own element rules, dyadic/scalarfunction.h, and
// failing that through the dyadic function pair by pair, runs.h) and only
// then rewrites the top of the stack into the result, one rank lower. Until
// that last step the argument stays on the stack exactly as it was, so a
// failure anywhere leaves it intact.
//
// The inline folds keep their accumulators in doubles (in 64-bit integers for
// integer sums and differences, which are exact and cannot overflow for a
// 32-bit count of 32-bit cells) and dispatch on the element type once per
// reduction; their results carry the subtype _GENERIC_ and the subdetail 0.
// An integral result stays INTEGER while its magnitude is at most 2147483647,
// beyond the range of the other operations. Apart from these kinds, each
// result is, part for part to the bit, what the fold through the function
// gives: the same operations on the same operands in the same order.
#ifndef QUENTH_REDUCTION_DRIVER_H
#define QUENTH_REDUCTION_DRIVER_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <vector>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/structures.h"
#include "core/tokens.h"
#include "number/hypercomplex.h"
#include "reduction/runs.h"
#include "report/exception.h"
#include "storage/references.h"

/* The function a reduction folds: the row of its token in the table of
 * operations, or null when the token names no function the reductions fold
 * (error 79). A row that folds may not be built yet: its function is null. */
inline const operationentry* reductionfunction(uint32_t token) {
    if (token >= uint32_t(NUMBER_OF_TOKENS) || !operationtable[token].role.folds) return nullptr;
    return &operationtable[token];
}

/* Hypercomplex arithmetic on W components, real part first: the products and
 * quotients that MULTIPLY and DIVIDE form (hypercomplex.h), on the fold's
 * values, so that an inline fold gives what the fold through the function
 * gives, bit for bit. */

template <int W>
using hyperrecord = std::conditional_t<W == 2, complex_number, std::conditional_t<W == 4, quaternion_number, octonion>>;

template <int W>
inline hyperrecord<W> asrecord(const hyper<W>& h) {
    hyperrecord<W> record;
    static_assert(sizeof record == sizeof h.x);
    std::memcpy(&record, h.x, sizeof record);
    return record;
}

template <int W>
inline hyper<W> ashyper(const hyperrecord<W>& record) {
    hyper<W> h;
    std::memcpy(h.x, &record, sizeof h.x);
    return h;
}

// Whether neither quaternion has a k that compares equal to 0.0 (a NaN does
// not): then the product and the quotient that leave out the terms of such a
// k are the full ones, which the fold forms inline; the others go to the
// forms that leave the terms out.
inline bool bothk(const hyper<4>& a, const hyper<4>& b) { return a.x[3] != 0.0 && b.x[3] != 0.0; }

// a times b: the quaternion product leaves out the terms of a k that is 0.0,
// as MULTIPLY does, and a product that leaves the range beside its parts is
// formed again.
template <int W>
inline hyper<W> product(const hyper<W>& a, const hyper<W>& b) {
    if constexpr (W == 1) return {{a.x[0] * b.x[0]}};
    else if constexpr (W == 4) {
        if (bothk(a, b)) [[likely]]
            return ashyper<4>(fullproduct(asrecord(a), asrecord(b)));
        return ashyper<4>(product(asrecord(a), asrecord(b)));
    } else return ashyper<W>(product(asrecord(a), asrecord(b)));
}

// Division on the right: a times the conjugate of b, over the sum of the
// squares of b's components, formed again where the plain form leaves the
// range although the operands do not (scaledquotient), as DIVIDE forms it.
template <int W>
inline hyper<W> quotient(const hyper<W>& a, const hyper<W>& b) {
    if constexpr (W == 1) return {{a.x[0] / b.x[0]}};
    else if constexpr (W == 4) {
        const quaternion_number x = asrecord(a), y = asrecord(b);
        if (bothk(a, b)) [[likely]]
            return ashyper<4>(checkedquotient(fullquotient(x, y), x, y));
        return ashyper<4>(scaledquotient(x, y));
    } else return ashyper<W>(scaledquotient(asrecord(a), asrecord(b)));
}

/* The element types of the uniform folds: how a cell is read, and how a
 * result cell is written (returning its element-kind flag). */

inline data genericcell(uint32_t type) {
    data cell;
    std::memset(&cell, 0, sizeof(data));
    cell.head.type = type;
    return cell;
}

// An integral result: INTEGER within plus or minus 2147483647, else REAL.
inline uint32_t writeintegral(data* cell, double value) {
    if (std::fabs(value) <= 2147483647.0) {
        *cell = genericcell(INTEGER);
        cell->Integer.number = static_cast<int32_t>(value);
        return HASINTEGER;
    }
    *cell = genericcell(REAL);
    cell->Real.number = value;
    return HASREAL;
}

// INTEGER cells, summed and subtracted exactly in 64 bits.
struct IntegerExact {
    using number = int64_t;
    static number read(const data* cell) { return cell->Integer.number; }
    static uint32_t write(data* cell, number value) { return writeintegral(cell, double(value)); }
};

// INTEGER cells multiplied in doubles.
struct IntegerProduct {
    using number = double;
    static number read(const data* cell) { return cell->Integer.number; }
    static uint32_t write(data* cell, number value) { return writeintegral(cell, value); }
};

struct RealCells {
    using number = double;
    static number read(const data* cell) { return cell->Real.number; }
    static uint32_t write(data* cell, number value) {
        *cell = genericcell(REAL);
        cell->Real.number = value;
        return HASREAL;
    }
};

// INTEGER cells divided: every quotient is REAL. DIVIDE makes a whole
// quotient of two INTEGER cells an INTEGER, a negative zero the INTEGER 0, so
// the first quotient of a run, where both operands are INTEGER cells, drops
// the sign of a zero (adding +0 changes nothing else); every later quotient
// that has an INTEGER cell for its divisor is 0 divided by a positive number.
struct IntegerQuotient : RealCells {
    static number read(const data* cell) { return cell->Integer.number; }
    static number firstquotient(number quotient) { return quotient + 0.0; }
};

// The accumulator after the first step of a run folded from its right end.
template <class Cells, class N>
inline void afterfirststep(N& acc) {
    if constexpr (std::is_same_v<Cells, IntegerQuotient>) acc = Cells::firstquotient(acc);
}

struct ComplexCells {
    using number = hyper<2>;
    static number read(const data* cell) {
        return {{cell->Complex.number.real, cell->Complex.number.imaginary}};
    }
    static uint32_t write(data* cell, const number& value) {
        *cell = genericcell(COMPLEX);
        cell->Complex.number = {value.x[0], value.x[1]};
        return HASCOMPLEX;
    }
};

struct QuaternionCells {
    using number = hyper<4>;
    static number read(const data* cell) {
        const quaternion_number& q = cell->Quaternion.number;
        return {{q.real, q.i, q.j, q.k}};
    }
    static uint32_t write(data* cell, const number& value) {
        *cell = genericcell(QUATERNION);
        cell->Quaternion.number = {value.x[0], value.x[1], value.x[2], value.x[3]};
        return HASQUATERNION;
    }
};

inline hyper<8> readoctonion(const data* cell) {
    const octonion* o = static_cast<const octonion*>(cell->Subarray.pointer);
    if (!o) [[unlikely]]
        return {};
    return {{o->real, o->i, o->j, o->k, o->l, o->m, o->n, o->o}};
}

// A new OCTONION cell with a block of its own.
inline uint32_t writeownoctonion(data* cell, const hyper<8>& value) {
    octonion* own = static_cast<octonion*>(getblockraw(sizeof(octonion)));
    *own = {value.x[0], value.x[1], value.x[2], value.x[3],
            value.x[4], value.x[5], value.x[6], value.x[7]};
    *cell = genericcell(OCTONION);
    cell->Subarray.pointer = own;
    return HASOCTONION;
}

struct OctonionCells {
    using number = hyper<8>;
    static number read(const data* cell) { return readoctonion(cell); }
    static uint32_t write(data* cell, const number& value) { return writeownoctonion(cell, value); }
};

/* The four inline operations. `step` folds the cell x into the accumulator:
 * addition as acc + x (left to right), the others as x op acc (right to left).
 * A real step follows its function's rules, so that a vector reduces to the
 * same number whether it is folded here or pair by pair through the function:
 * a zero factor makes +0 whatever the other factor is (inf and NaN included),
 * and NaN divided by NaN is 1. */

struct AddStep {
    static constexpr Fold fold = Fold::LeftToRight;
    template <class N>
    static void step(N& acc, const N& x) {
        if constexpr (std::is_arithmetic_v<N>) acc = acc + x;
        else for (size_t k = 0; k < std::size(acc.x); ++k) acc.x[k] = acc.x[k] + x.x[k];
    }
};

struct SubtractStep {
    static constexpr Fold fold = Fold::RightToLeft;
    template <class N>
    static void step(N& acc, const N& x) {
        if constexpr (std::is_arithmetic_v<N>) acc = x - acc;
        else for (size_t k = 0; k < std::size(acc.x); ++k) acc.x[k] = x.x[k] - acc.x[k];
    }
};

struct MultiplyStep {
    static constexpr Fold fold = Fold::RightToLeft;
    template <class N>
    static void step(N& acc, const N& x) {
        if constexpr (std::is_arithmetic_v<N>) acc = x == 0 || acc == 0 ? N(0) : x * acc;
        else acc = product(x, acc);
    }
};

struct DivideStep {
    static constexpr Fold fold = Fold::RightToLeft;
    template <class N>
    static void step(N& acc, const N& x) {
        if constexpr (std::is_arithmetic_v<N>) acc = std::isnan(x) && std::isnan(acc) ? N(1) : x / acc;
        else acc = quotient(x, acc);
    }
};

/* The uniform folds: one pass, no type test per cell. Runs of adjacent cells
 * (REDUCE, or a single run) keep the accumulator in a register; runs N cells
 * apart (REDUCELASTAXIS) are folded row by row into N accumulators, so that
 * the argument is still read in storage order. Each run is folded in the same
 * order either way. */

// The sum of n adjacent INTEGER cells. Integer sums are exact, so their order
// is free: four independent accumulators keep the adds apart, and the loop is
// written so that the compiler leaves it scalar (packing 32-bit numbers from
// 40-byte cells into vector registers costs more than it gains).
inline int64_t sumintegers(const data* x, uint32_t n) {
    int64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += x[i].Integer.number;
        s1 += x[i + 1].Integer.number;
        s2 += x[i + 2].Integer.number;
        s3 += x[i + 3].Integer.number;
    }
    for (; i < n; ++i) s0 += x[i].Integer.number;
    return (s0 + s1) + (s2 + s3);
}

template <class Step, class Cells>
void foldinline(reductionwork& work, bool adjacent) {
    using number = typename Cells::number;
    const uint32_t L = work.iterations, N = work.cycles;
    const data* first = work.first;
    uint32_t Has = 0;
    if (adjacent) {
        for (uint32_t run = 0; run < N; ++run) {
            const data* x = first + size_t(run) * L;
            number acc;
            if constexpr (std::is_same_v<Step, AddStep> && std::is_same_v<Cells, IntegerExact>) {
                acc = sumintegers(x, L);
            } else if constexpr (Step::fold == Fold::LeftToRight) {
                acc = Cells::read(x);
                for (uint32_t i = 1; i < L; ++i) Step::step(acc, Cells::read(x + i));
            } else {
                acc = Cells::read(x + (L - 1));
                uint32_t i = L - 1;
                if constexpr (std::is_same_v<Cells, IntegerQuotient>) {
                    if (i > 0) {
                        --i;
                        Step::step(acc, Cells::read(x + i));
                        afterfirststep<Cells>(acc);
                    }
                }
                while (i-- > 0) Step::step(acc, Cells::read(x + i));
            }
            Has |= Cells::write(work.result + run, acc);
            work.writtento = run + 1;
        }
    } else {
        std::vector<number> acc(N);
        if constexpr (Step::fold == Fold::LeftToRight) {
            for (uint32_t j = 0; j < N; ++j) acc[j] = Cells::read(first + j);
            for (uint32_t i = 1; i < L; ++i) {
                const data* row = first + size_t(i) * N;
                for (uint32_t j = 0; j < N; ++j) Step::step(acc[j], Cells::read(row + j));
            }
        } else {
            const data* last = first + size_t(L - 1) * N;
            for (uint32_t j = 0; j < N; ++j) acc[j] = Cells::read(last + j);
            for (uint32_t i = L - 1; i-- > 0;) {
                const data* row = first + size_t(i) * N;
                for (uint32_t j = 0; j < N; ++j) Step::step(acc[j], Cells::read(row + j));
                if constexpr (std::is_same_v<Cells, IntegerQuotient>) {
                    if (i == L - 2)
                        for (uint32_t j = 0; j < N; ++j) afterfirststep<Cells>(acc[j]);
                }
            }
        }
        for (uint32_t j = 0; j < N; ++j) {
            Has |= Cells::write(work.result + j, acc[j]);
            work.writtento = j + 1;
        }
    }
    work.Has = Has;
}

// The integer cases of each operation.
template <class Step>
struct IntegerCellsOf {
    using type = IntegerExact;
};
template <>
struct IntegerCellsOf<MultiplyStep> {
    using type = IntegerProduct;
};
template <>
struct IntegerCellsOf<DivideStep> {
    using type = IntegerQuotient;
};

// Dispatches a uniform fold on the type of one cell: the first for addition,
// the last for the others.
template <class Step>
void folduniform(reductionwork& work, bool adjacent, uint32_t elements) {
    const data* probe = Step::fold == Fold::LeftToRight ? work.first : work.first + (elements - 1);
    switch (probe->head.type) {
    case INTEGER: foldinline<Step, typename IntegerCellsOf<Step>::type>(work, adjacent); return;
    case REAL: foldinline<Step, RealCells>(work, adjacent); return;
    case COMPLEX: foldinline<Step, ComplexCells>(work, adjacent); return;
    case QUATERNION: foldinline<Step, QuaternionCells>(work, adjacent); return;
    case OCTONION: foldinline<Step, OctonionCells>(work, adjacent); return;
    case SUBARRAY: exceptionthrow(991, &work.sp, work.pc);
    default: exceptionthrow(994, &work.sp, work.pc);  // no arithmetic for file handles and the like
    }
}

/* The mixed sum: every cell by its own type, eight accumulators per run, and
 * each result the smallest kind that holds its nonzero components. The
 * accumulators start from -0, which added to any part gives that part, so
 * that every part is the sum of the parts the cells have, a negative zero
 * as ADD keeps it (ADD forms no term for a part an operand lacks: from +0, a
 * -0 part would be lost). */

inline hyper<8> negativezeros() { return {{-0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0}}; }

inline void addmixedcell(hyper<8>& sum, const data* cell, reductionwork& work) {
    switch (cell->head.type) {
    case INTEGER: sum.x[0] += cell->Integer.number; return;
    case REAL: sum.x[0] += cell->Real.number; return;
    case COMPLEX:
        sum.x[0] += cell->Complex.number.real;
        sum.x[1] += cell->Complex.number.imaginary;
        return;
    case QUATERNION: {
        const quaternion_number& q = cell->Quaternion.number;
        sum.x[0] += q.real;
        sum.x[1] += q.i;
        sum.x[2] += q.j;
        sum.x[3] += q.k;
        return;
    }
    case OCTONION: {
        hyper<8> o = readoctonion(cell);
        for (int k = 0; k < 8; ++k) sum.x[k] += o.x[k];
        return;
    }
    case SUBARRAY: exceptionthrow(991, &work.sp, work.pc);
    default: exceptionthrow(994, &work.sp, work.pc);
    }
}

// A test for nonzero is true for NaN; -0.0 counts as zero.
inline uint32_t writemixedsum(data* cell, const hyper<8>& sum) {
    const double* c = sum.x;
    if (c[4] != 0.0 || c[5] != 0.0 || c[6] != 0.0 || c[7] != 0.0) return writeownoctonion(cell, sum);
    if (c[2] != 0.0 || c[3] != 0.0) return QuaternionCells::write(cell, {{c[0], c[1], c[2], c[3]}});
    if (c[1] != 0.0) return ComplexCells::write(cell, {{c[0], c[1]}});
    if (std::fabs(c[0]) <= 2147483647.0 && c[0] == double(static_cast<int32_t>(c[0])))
        return writeintegral(cell, c[0]);
    return RealCells::write(cell, c[0]);
}

inline void foldmixedsum(reductionwork& work, bool adjacent, size_t stride) {
    const uint32_t L = work.iterations, N = work.cycles;
    uint32_t Has = 0;
    if (adjacent) {
        for (uint32_t run = 0; run < N; ++run) {
            const data* x = work.first + size_t(run) * L;
            hyper<8> sum = negativezeros();
            for (uint32_t i = 0; i < L; ++i) addmixedcell(sum, x + i, work);
            Has |= writemixedsum(work.result + run, sum);
            work.writtento = run + 1;
        }
    } else {
        std::vector<hyper<8>> sum(N, negativezeros());
        for (uint32_t i = 0; i < L; ++i) {
            const data* row = work.first + i * stride;
            for (uint32_t j = 0; j < N; ++j) addmixedcell(sum[j], row + j, work);
        }
        for (uint32_t j = 0; j < N; ++j) {
            Has |= writemixedsum(work.result + j, sum[j]);
            work.writtento = j + 1;
        }
    }
    work.Has = Has;
}

/* The driver. */

// The argument's shape cells that the result keeps, in a block of their own
// (REDUCELASTAXIS keeps an unshared shape block in place: its cells 0 to r-2
// are already where they belong).
template <class Axis>
data* reducedshape(pointer* argument, uint32_t rank, bool& inplace) {
    inplace = false;
    if (rank == 0) return nullptr;
    data* shape = argument->shape_pointer;
    if (Axis::keptfrom() == 0 && blockcount(shape) == 1) {
        inplace = true;
        return shape;
    }
    data* kept = static_cast<data*>(getblockraw(size_t(rank) * sizeof(data)));
    std::memcpy(kept, shape + Axis::keptfrom(), size_t(rank) * sizeof(data));
    return kept;
}

// Rewrites the top descriptor into the result (rank one lower, N elements, the
// kept shape, `result` as data; `result` is cleared once the top holds it) and
// releases what the argument held that the result does not take over.
template <class Axis>
void installresult(pointer* sp, uint32_t runs, data*& result, uint32_t Has) {
    pointer argument = *sp;
    uint32_t rank = uint32_t(argument.rank) - 1;
    bool inplace;
    data* shape = reducedshape<Axis>(&argument, rank, inplace);
    if (inplace) argument.shape_pointer = nullptr;  // the result keeps it

    pointer& top = *sp;
    top.rank = int32_t(rank);
    top.elements = runs;
    top.shape_pointer = shape;
    if (rank == 0) top.element.depth = 0;
    top.Named_Union.Processor_Domain[1] = runs ? runs - 1 : 0;
    uint32_t form = rank == 0 ? ISSCALAR : rank == 1 ? ISVECTOR : ISARRAY;
    if (runs == 0) form |= ISEMPTY;
    top.type_details = (top.type_details & ~(uint32_t(IS) | HAS | COMPLEXED)) | form | Has;
    top.data_pointer = result;
    markplain(result, noneowns(result, runs));  // folded numbers own nothing, kept cells may
    result = nullptr;

    dereferencepoint(&argument);  // the old data block, with its cells at the last reference
}

template <class Axis>
void reduction(pointer** spp, pointer* pc, pointer* quads) {
    pointer* sp = *spp;
    if (sp->type_details & ISADDRESS) exceptionthrow(145, spp, pc);
    if (sp->rank <= 0) return;  // a scalar is its own reduction (and a code cell is no array)

    const operationentry* entry = reductionfunction(pc->element.operator_.adverb);
    if (!entry) exceptionthrow(79, spp, pc);
    const uint32_t details = sp->type_details;
    const reductionrole& role = entry->role;
    if (role.refusescharacters && (details & (HASASCII | HASUNICODE))) exceptionthrow(75, spp, pc);

    const uint32_t rank = uint32_t(sp->rank);
    const data* shape = sp->shape_pointer;
    const uint32_t elements = sp->elements;
    const int32_t length = shape[Axis::axis(sp)].Integer.number;
    if (elements == 0 || !sp->data_pointer || length <= 0) {
        // No cell to fold. The runs exist only when the other axes all have
        // extents; then each would need the function's identity, which the
        // reductions do not know.
        uint64_t runs = 1;
        for (uint32_t k = 0; k < rank; ++k)
            if (k != Axis::axis(sp)) runs *= uint64_t(uint32_t(std::max(shape[k].Integer.number, 0)));
        if (length > 0 || runs == 0) {
            data* none = nullptr;
            installresult<Axis>(sp, 0, none, details & HAS);
            return;
        }
        exceptionthrow(13, spp, pc);
    }

    reductionwork work{};
    work.sp = sp;
    work.pc = pc;
    work.quads = quads;
    work.first = sp->data_pointer;
    work.iterations = uint32_t(length);
    work.cycles = elements / work.iterations;
    operations += double(work.cycles) * double(work.iterations);

    const bool nested = details & STRUCTURED;
    const bool mixed = details & (COMPLEXED | STRUCTURED);
    const uint32_t token = pc->element.operator_.adverb;
    // A single run lies in adjacent cells along either axis.
    const bool adjacent = Axis::stride(work.cycles) == 1 || work.cycles == 1;

    const bool inlined = (role.inlined == Inline::Add && !nested) || (role.inlined == Inline::Uniform && !mixed);
    if (!inlined && !entry->byaddress) exceptionthrow(993, spp, pc);  // the function is not built yet
    // Every fold that stands for the fold through the function asks for the
    // two cells above the top first, whichever way it then goes.
    if (!inlined && sp >= stacktop) exceptionthrow(806, spp, pc);

    work.result = static_cast<data*>(getblockraw(size_t(work.cycles) * sizeof(data)));
    try {
        if (role.inlined == Inline::Add && !nested) {
            if (details & COMPLEXED) foldmixedsum(work, adjacent, Axis::stride(work.cycles));
            else folduniform<AddStep>(work, adjacent, elements);
        } else if (role.inlined == Inline::Uniform && !mixed) {
            switch (token) {
            case SUBTRACT: folduniform<SubtractStep>(work, adjacent, elements); break;
            case MULTIPLY: folduniform<MultiplyStep>(work, adjacent, elements); break;
            default: folduniform<DivideStep>(work, adjacent, elements); break;
            }
        } else if (work.iterations == 1) {
            keepsinglecells(work);
        } else if (!nested && entry->runs &&
                   entry->runs(work, Axis::runstep(work.iterations), Axis::stride(work.cycles),
                               role.fold == Fold::LeftToRight)) {
            // folded by the function's own rules
        } else if (role.fold == Fold::LeftToRight) {
            foldbyfunction<Axis, Fold::LeftToRight>(work, entry->byaddress);
        } else {
            foldbyfunction<Axis, Fold::RightToLeft>(work, entry->byaddress);
        }
        installresult<Axis>(sp, work.cycles, work.result, withcomplexed(work.Has, work.cycles));
    } catch (const ErrorJump&) {
        discardresult(work);
        throw;
    }
}

#endif
