// interval.cpp: INTERVAL, arithmetic progressions, character ranges and
// hypercomplex lattices.
//
// The argument is read by its number of elements, whatever its rank: one is a
// count (from #IO, or from -#IO downward for a negative count), two are the
// bounds from and to, three are from, to and step. A first element that is
// COMPLEX, QUATERNION or OCTONION makes a lattice instead: one axis for each
// kept component, the r axis varying fastest. Every value after the first is
// the previous one plus the step, never from + index x step. A count from a
// #IO near either end of the 32-bit range that would run past plus or minus
// 2147483647 makes the progression real, as a product beyond the integers
// turns real, rather than wrapping round to the other end.
//
// What must hold: every check is made before the argument is touched, and the
// result is built completely in fresh blocks before the argument is released
// and the top rewritten, so that neither a refusal nor exhausted storage
// leaves a half-built value on the stack. Counts are worked out in 64 bits or
// in doubles, and a count that does not fit a signed 32-bit number is refused.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/structures.h"
#include "number/cellstores.h"
#include "number/elements.h"
#include "report/exception.h"
#include "storage/references.h"

namespace {

constexpr double INTEGERBOUND = 1073741823.0;  // the INTEGER range
constexpr int64_t MAXCOUNT = 2147483647;        // a count must fit a signed 32-bit number
constexpr double LATTICEBOUND = 1073741823.0;   // most elements of a lattice

// The integers a progression from #IO holds as INTEGER cells: plus or minus
// this (so that each has a negation among them).
constexpr int64_t WIDESTINTEGER = 2147483647;

struct intervalcall {
    pointer** spp;
    pointer* pc;
    int64_t IO;     // #IO
    double CT;      // #CT, an absolute tolerance here
};

// Every error of INTERVAL reports and jumps, with the operands on the stack.
[[noreturn]] void throwerror(int number, const intervalcall& call) {
    exceptionthrow(number, call.spp, call.pc);
}

// A REAL taken as an integer within #CT: floor(x) when floor(x) = ceil(x - CT),
// else ceil(x) when ceil(x) = floor(x + CT). NaN and values beyond the INTEGER
// range stay reals.
bool snap(double x, double CT, int64_t& integer) {
    if (!(std::fabs(x) <= INTEGERBOUND)) return false;
    double down = std::floor(x), up = std::ceil(x);
    if (down == std::ceil(x - CT)) {
        integer = static_cast<int64_t>(down);
        return true;
    }
    if (up == std::floor(x + CT)) {
        integer = static_cast<int64_t>(up);
        return true;
    }
    return false;
}

// One value of a numeric argument, as its cell has it.
struct bound {
    bool integer;   // an INTEGER cell
    int64_t i;
    double r;
};

/* The result blocks. Each is filled completely before the top is rewritten. */

data* shapeblock(const int64_t* extents, uint32_t rank) {
    data* shape = static_cast<data*>(getblock(size_t(rank) * sizeof(data)));
    for (uint32_t k = 0; k < rank; ++k) {
        shape[k].Integer.type = INTEGER;
        shape[k].Integer.subtype = _NUMBER_;
        shape[k].Integer.number = static_cast<int32_t>(extents[k]);
    }
    return shape;
}

data* cellblock(int64_t count) {
    return static_cast<data*>(getblockraw(size_t(count) * sizeof(data)));
}

// The shape block of a result whose cell block is already made: when the
// shape cannot be had, the cells go back before the jump goes on.
data* shapefor(const int64_t* extents, uint32_t rank, data* cells) {
    try {
        return shapeblock(extents, rank);
    } catch (const ErrorJump&) {
        releaseblock(cells);
        throw;
    }
}

data blankcell(uint32_t type, uint16_t subtype) {
    data cell;
    std::memset(&cell, 0, sizeof(data));
    cell.head.type = type;
    cell.head.subtype = subtype;
    return cell;
}

// Releases the argument and makes the top the result. The cells are fresh
// numbers and characters, which own nothing unless they are octonions.
void install(pointer* sp, int32_t rank, data* shape, data* cells, uint32_t elements,
             uint32_t details) {
    markplain(cells, !(details & OWNINGKINDS));
    dereferencepoint(sp);
    sp->rank = rank;
    sp->element.depth = rank == 0 ? 0 : 1;
    sp->shape_pointer = shape;
    sp->elements = elements;
    sp->Named_Union.Processor_Domain[0] = 0;
    sp->Named_Union.Processor_Domain[1] = elements ? elements - 1 : 0;
    sp->type_details = details;
    sp->data_pointer = cells;
    operations += elements;
}

// The empty vector of an interval without elements, at the argument's depth.
void emptyinterval(pointer* sp) {
    int64_t zero = 0;
    data* shape = shapeblock(&zero, 1);
    int16_t depth = sp->element.depth;
    install(sp, 1, shape, nullptr, 0, ISEMPTY | ISVECTOR);
    sp->element.depth = depth;
}

uint32_t vectorform(int64_t count) { return ISVECTOR | (count == 1 ? uint32_t(ISONEELEMENT) : 0u); }

// A new vector of count cells of one type, cell k holding the payload word
// that the k-th call of next gives (next keeps its own state, in registers).
template <uint32_t Type, class Next>
void progression(pointer* sp, int64_t count, uint16_t subtype, Next next) {
    data* cells = cellblock(count);
    data* shape = shapefor(&count, 1, cells);
    for (int64_t k = 0; k < count; ++k) {
        storehead(cells[k], Type, subtype, 0);
        storeword(cells[k], next());
        cells[k].Integer.name_pointer = nullptr;  // the name slot of every type
    }
    install(sp, 1, shape, cells, uint32_t(count), vectorform(count) | kindbit(Type));
}

void integerprogression(pointer* sp, int64_t from, int64_t step, int64_t count) {
    progression<INTEGER>(sp, count, count == 1 ? _NUMBER_ : _CARTESIAN_, [value = from, step]() mutable {
        const uint64_t word = static_cast<uint32_t>(value);
        value += step;
        return word;
    });
}

void realprogression(pointer* sp, double from, double step, int64_t count) {
    progression<REAL>(sp, count, count == 1 ? _NUMBER_ : _CARTESIAN_, [value = from, step]() mutable {
        const uint64_t word = std::bit_cast<uint64_t>(value);
        value += step;
        return word;
    });
}

void characterrange(pointer* sp, int from, int step, int64_t count) {
    progression<ASCII>(sp, count, _GENERIC_, [code = from, step]() mutable {
        const uint64_t word = static_cast<unsigned char>(code);
        code += step;
        return word;
    });
}

// |trunc(span)| + 1 as a count, or -1 when that is not finite or too big.
int64_t realcount(double span) {
    double whole = std::fabs(std::trunc(span));
    if (!(whole < double(MAXCOUNT))) return -1;  // NaN and infinity too
    return static_cast<int64_t>(whole) + 1;
}

/* The numeric forms: one, two or three INTEGER or REAL values. */

void numeric(pointer* sp, const bound* values, uint32_t n, const intervalcall& call) {
    bool isinteger = true;
    int64_t to = 0;
    double to_r = 0.0;
    if (values[0].integer) {
        to = values[0].i;
    } else if (!snap(values[0].r, call.CT, to)) {
        if (n == 1) throwerror(153, call);
        isinteger = false;
        to_r = values[0].r;
    }

    if (n == 1) {
        if (to == 0) return emptyinterval(sp);
        int64_t count = to > 0 ? to : -to;
        if (count > MAXCOUNT) throwerror(146, call);
        const int64_t first = to > 0 ? call.IO : -call.IO, step = to > 0 ? 1 : -1;
        const int64_t last = first + step * (count - 1);
        if (std::max(std::abs(first), std::abs(last)) > WIDESTINTEGER)
            return realprogression(sp, double(first), double(step), count);
        return integerprogression(sp, first, step, count);
    }

    int64_t from = 0, step = 1, count = 0, next = 0;
    double from_r = 0.0, step_r = 1.0;
    const bound& second = values[1];
    if (isinteger && (second.integer || snap(second.r, call.CT, next))) {
        from = to;
        to = second.integer ? second.i : next;
        count = (to > from ? to - from : from - to) + 1;
        step = to < from ? -1 : 1;
    } else {
        from_r = isinteger ? double(to) : to_r;
        isinteger = false;
        to_r = second.integer ? double(second.i) : second.r;
        count = realcount(to_r - from_r);
        step_r = to_r < from_r ? -1.0 : 1.0;
    }

    if (n == 3) {
        const bound& third = values[2];
        if (isinteger && (third.integer || snap(third.r, call.CT, next))) {
            step = third.integer ? third.i : next;
            if (from > to ? step >= 0 : step <= 0) throwerror(158, call);
            int64_t span = to - from;
            count = (span / step < 0 ? -(span / step) : span / step) + 1;
        } else {
            if (isinteger) {
                from_r = double(from);
                to_r = double(to);
            }
            isinteger = false;
            step_r = third.integer ? double(third.i) : third.r;
            if (!(from_r > to_r ? step_r < 0.0 : step_r > 0.0)) throwerror(158, call);  // NaN too
            count = realcount((to_r - from_r) / step_r);
        }
    }
    if (count < 0 || count > MAXCOUNT) throwerror(146, call);
    if (isinteger) integerprogression(sp, from, step, count);
    else realprogression(sp, from_r, step_r, count);
}

/* The lattices. */

// The components of a hypercomplex cell, real part first; 0 beyond its kind.
void components(const data* cell, double* c) {
    for (int x = 0; x < 8; ++x) c[x] = 0.0;
    switch (cell->head.type) {
    case COMPLEX:
        c[0] = cell->Complex.number.real;
        c[1] = cell->Complex.number.imaginary;
        return;
    case QUATERNION: {
        const quaternion_number& q = cell->Quaternion.number;
        c[0] = q.real, c[1] = q.i, c[2] = q.j, c[3] = q.k;
        return;
    }
    default: {
        const octonion* o = static_cast<const octonion*>(cell->Subarray.pointer);
        if (!o) return;
        c[0] = o->real, c[1] = o->i, c[2] = o->j, c[3] = o->k;
        c[4] = o->l, c[5] = o->m, c[6] = o->n, c[7] = o->o;
        return;
    }
    }
}

int componentsof(uint32_t type) { return type == COMPLEX ? 2 : type == QUATERNION ? 4 : 8; }

// The kept axes: the components up to the last that is nonzero in any row.
uint32_t keptaxes(const double rows[][8], uint32_t n, int width) {
    uint32_t dimensions = 0;
    for (int x = 0; x < width; ++x)
        for (uint32_t k = 0; k < n; ++k)
            if (rows[k][x] != 0.0) dimensions = uint32_t(x) + 1;
    return dimensions;
}

// Fills a lattice of `elements` cells as an odometer over the kept axes, r
// fastest; the slowest kept axis is only ever advanced.
void buildlattice(pointer* sp, uint32_t dimensions, const double* from, const double* step,
                  const int64_t* extents, double elements) {
    if (elements == 0) {
        install(sp, int32_t(dimensions), shapeblock(extents, dimensions), nullptr, 0, ISEMPTY | ISARRAY);
        return;
    }
    const int64_t count = static_cast<int64_t>(elements);
    const uint32_t type = dimensions <= 2 ? COMPLEX : dimensions <= 4 ? QUATERNION : OCTONION;
    const uint32_t kind = type == COMPLEX ? HASCOMPLEX : type == QUATERNION ? HASQUATERNION : HASOCTONION;
    data* cells = cellblock(count);
    data* shape = shapefor(extents, dimensions, cells);
    data cell = blankcell(type, count == 1 ? _NUMBER_ : _CARTESIAN_);
    double value[8] = {};
    int64_t delivered[8] = {};
    for (uint32_t x = 0; x < dimensions; ++x) value[x] = from[x];
    for (int64_t e = 0; e < count; ++e) {
        if (type == COMPLEX) {
            cell.Complex.number = {value[0], value[1]};
        } else if (type == QUATERNION) {
            cell.Quaternion.number = {value[0], value[1], value[2], value[3]};
        } else {
            octonion* own;
            try {
                own = static_cast<octonion*>(getblockraw(sizeof(octonion)));
            } catch (const ErrorJump&) {
                for (int64_t k = 0; k < e; ++k) releaseblock(cells[k].Subarray.pointer);
                releaseblock(cells);
                releaseblock(shape);
                throw;
            }
            *own = {value[0], value[1], value[2], value[3], value[4], value[5], value[6], value[7]};
            cell.Subarray.pointer = own;
        }
        cells[e] = cell;
        for (uint32_t x = 0; x < dimensions; ++x) {
            value[x] += step[x];
            if (++delivered[x] < extents[x] || x == dimensions - 1) break;
            value[x] = from[x];
            delivered[x] = 0;
        }
    }
    install(sp, int32_t(dimensions), shape, cells, uint32_t(count),
            ISARRAY | kind | (count == 1 ? uint32_t(ISONEELEMENT) : 0u));
}

void lattice(pointer* sp, const intervalcall& call) {
    const uint32_t n = sp->elements;
    const data* cells = sp->data_pointer;
    const uint32_t type = cells[0].head.type;
    const int width = componentsof(type);
    if (n > 1) {
        if (sp->type_details & COMPLEXED) throwerror(157, call);
        for (uint32_t k = 1; k < n; ++k)
            if (cells[k].head.type != type) throwerror(157, call);
    }
    double rows[3][8];
    for (uint32_t k = 0; k < n; ++k) components(cells + k, rows[k]);

    double from[8], to[8], step[8];
    int64_t extents[8];
    uint32_t dimensions;
    double elements = 1.0;
    if (n == 1) {
        for (int x = 0; x < width; ++x) {
            double c = rows[0][x];
            if (!(std::fabs(c) < INTEGERBOUND)) throwerror(153, call);
            double down = std::floor(c), up = std::ceil(c);
            if (down == std::ceil(c - call.CT)) c = down;
            else if (up == std::floor(c + call.CT)) c = up;
            rows[0][x] = c;
        }
        dimensions = keptaxes(rows, 1, width);
        if (dimensions <= 1) {
            bound count{true, static_cast<int64_t>(std::trunc(rows[0][0])), 0.0};
            return numeric(sp, &count, 1, call);
        }
        for (uint32_t x = 0; x < dimensions; ++x) {
            to[x] = rows[0][x];
            extents[x] = static_cast<int64_t>(std::fabs(std::trunc(to[x])));
            elements *= double(extents[x]);
            from[x] = to[x] < 0 ? double(-call.IO) : double(call.IO);
            step[x] = to[x] < 0 ? -1.0 : 1.0;
        }
        if (elements > LATTICEBOUND) throwerror(146, call);
    } else {
        dimensions = keptaxes(rows, n, width);
        if (dimensions <= 1) {
            bound reals[3];
            for (uint32_t k = 0; k < n; ++k) reals[k] = {false, 0, rows[k][0]};
            return numeric(sp, reals, n, call);
        }
        for (uint32_t x = 0; x < dimensions; ++x) {
            from[x] = rows[0][x];
            to[x] = rows[1][x];
            double span = to[x] - from[x];
            if (n == 3) span /= rows[2][x];
            int64_t count = realcount(span);
            if (count < 0) throwerror(146, call);
            extents[x] = count;
            elements *= double(count);
            step[x] = n == 3 ? rows[2][x] : to[x] < from[x] ? -1.0 : 1.0;
        }
        if (elements > LATTICEBOUND) throwerror(146, call);
        if (n == 3)
            for (uint32_t x = 0; x < dimensions; ++x)
                if (!(from[x] > to[x] ? step[x] < 0.0 : step[x] > 0.0)) throwerror(158, call);
    }
    buildlattice(sp, dimensions, from, step, extents, elements);
}

/* The entry forms. */

// An empty argument gives the INTEGER scalar 0; an unshared shape block serves
// as its data block.
void emptyargument(pointer* sp) {
    data* cell = sp->shape_pointer;
    if (cell && blockcount(cell) == 1) sp->shape_pointer = nullptr;
    else cell = static_cast<data*>(getblock(sizeof(data)));
    *cell = blankcell(INTEGER, _NUMBER_);
    install(sp, 0, nullptr, cell, 1, ISSCALAR | HASINTEGER);
}

void intervalcharacters(pointer* sp, const intervalcall& call) {
    const data* cells = sp->data_pointer;
    const int first = cells[0].Ascii.character;
    switch (sp->elements) {
    case 1:
        if (first < ' ') throwerror(158, call);
        return characterrange(sp, ' ', 1, first - ' ' + 1);
    case 2: {
        if ((sp->type_details & COMPLEXED) || cells[1].head.type != ASCII) throwerror(156, call);
        const int last = cells[1].Ascii.character;
        if (first > last) return characterrange(sp, first, -1, first - last + 1);
        return characterrange(sp, first, 1, last - first + 1);
    }
    default:
        throwerror(155, call);
    }
}

void intervalnumbers(pointer* sp, const intervalcall& call) {
    const uint32_t n = sp->elements;
    const data* cells = sp->data_pointer;
    if (n > 1 && (sp->type_details & (HASCOMPLEX | HASQUATERNION | HASOCTONION))) throwerror(157, call);
    bound values[3];
    for (uint32_t k = 0; k < n; ++k) {
        switch (cells[k].head.type) {
        case INTEGER: values[k] = {true, cells[k].Integer.number, 0.0}; break;
        case REAL: values[k] = {false, 0, cells[k].Real.number}; break;
        case COMPLEX: case QUATERNION: case OCTONION: throwerror(157, call);
        default: throwerror(142, call);  // no number, though among numbers
        }
    }
    numeric(sp, values, n, call);
}

}  // namespace

void interval(pointer** spp, pointer* pc, pointer* quads) {
    pointer* sp = *spp;
    intervalcall call{spp, pc, readio(quads), comparisontolerance(quads)};
    if (sp->rank < 0) throwerror(142, call);  // a code cell holds no numbers
    if ((sp->type_details & ISEMPTY) || sp->elements == 0 || !sp->data_pointer)
        return emptyargument(sp);
    if (sp->elements > 3 || (sp->type_details & STRUCTURED)) throwerror(154, call);
    switch (sp->data_pointer[0].head.type) {
    case ASCII: return intervalcharacters(sp, call);
    case INTEGER: case REAL: return intervalnumbers(sp, call);
    case COMPLEX: case QUATERNION: case OCTONION: return lattice(sp, call);
    default: throwerror(142, call);
    }
}
