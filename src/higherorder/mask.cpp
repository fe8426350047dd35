// mask.cpp: MASK, a monadic function run on the neighbourhood of every
// element of an array.
//
//   data | mask | function   ->   result, of the data's shape
//
// The mask has the data's rank and an odd extent on every axis. Centred on a
// data element, mask cell k stands for the neighbour at its offset from the
// centre, and the neighbourhood value (of the mask's shape) holds every mask
// cell combined with its neighbour: a number scales the neighbour, a
// character keeps or blanks it, and a nested side on either hand multiplies
// the two through MULTIPLY. A neighbour beyond an edge is missing (an INTEGER
// 0); under WRAP it is found across the opposite edge, under REFLECT mirrored
// at the edge, the edge cell not repeated. Axis 0 varies fastest, in the data
// as in the mask.
//
// Each neighbourhood is built in the mask's cell E and the function is run on
// it there (functionruns.h); the run's result is stored in a new result block
// before the next neighbourhood is built. The data stays below E throughout;
// the instruction drops it from under the result at the end, as RIGHT does.
#include <cstdint>
#include <vector>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/tokens.h"
#include "machine/machine.h"
#include "number/arithmetics.h"
#include "number/elements.h"
#include "number/hypercomplex.h"
#include "report/exception.h"
#include "higherorder/functionruns.h"
#include "storage/references.h"
#include "structural/nestedwalks.h"

namespace {

/* The edges. */

enum class edgerule : uint8_t {
    missing,  // no modifier: a neighbour beyond an edge is missing
    wrap,     // WRAP: found across the opposite edge
    reflect,  // REFLECT (and any other modifier): mirrored at the edge
};

edgerule edgeof(const pointer* pc) {
    uint16_t modifier = pc->element.operator_.adverb;
    if (modifier == 0) return edgerule::missing;
    return modifier == WRAP ? edgerule::wrap : edgerule::reflect;
}

// The coordinate in the data of a neighbour at p (counted from 0) on an axis
// of extent d, or -1 when it is missing. WRAP and REFLECT fold p into the axis
// however far outside it lies, so that a mask wider than the data still reads
// only the data's own cells. The arithmetic is in 64 bits: p lies within an
// int32 half-width of a uint32 extent.
int64_t coordinate(int64_t p, int64_t d, edgerule rule) {
    if (p >= 0 && p < d) [[likely]]
        return p;
    switch (rule) {
    case edgerule::missing:
        return -1;
    case edgerule::wrap:
        p %= d;
        return p < 0 ? p + d : p;
    case edgerule::reflect: {
        if (d == 1) return 0;
        const int64_t period = 2 * (d - 1);  // ... 1 0 1 2 ... d-1 d-2 ...
        p %= period;
        if (p < 0) p += period;
        return p < d ? p : period - p;
    }
    }
    return -1;
}

/* The combination of a mask cell with its neighbour. */

constexpr unsigned char BLANK = 32;

data freshcell(uint32_t type) {
    data cell{};
    cell.head.type = type;
    return cell;
}

data asciicell(unsigned char character) {
    data cell = freshcell(ASCII);
    cell.Ascii.character = character;
    return cell;
}

// A fresh cell of a number type whose value is `value`, in the part of the
// cell that type reads (&data::Real for REAL ...).
template <typename Part, typename Value>
data numbercell(uint32_t type, Part data::*part, const Value& value) {
    data cell = freshcell(type);
    (cell.*part).number = value;
    return cell;
}

data realcell(double x) { return numbercell(REAL, &data::Real, x); }
data complexcell(const complex_number& z) { return numbercell(COMPLEX, &data::Complex, z); }
data quaternioncell(const quaternion_number& q) { return numbercell(QUATERNION, &data::Quaternion, q); }

// An octonion cell owns a component block of its own (27 when there is no room).
data octonioncell(const octonion& o) {
    octonion* block = static_cast<octonion*>(getblock(sizeof(octonion)));
    *block = o;
    data cell = freshcell(OCTONION);
    cell.Subarray.pointer = block;
    return cell;
}

double realnumber(const data& cell) { return cell.head.type == INTEGER ? cell.Integer.number : cell.Real.number; }

// Whether a pair goes through MULTIPLY: a nested side, or an octonion
// neighbour of a complex or quaternion mask cell.
bool productpair(uint32_t masktype, uint32_t datatype) {
    if (masktype == SUBARRAY) return datatype == SUBARRAY || (datatype >= ASCII && datatype <= OCTONION);
    if (datatype == SUBARRAY) return masktype >= INTEGER && masktype <= OCTONION;
    return datatype == OCTONION && (masktype == COMPLEX || masktype == QUATERNION);
}

// A character on either side keeps or blanks: the data's character where the
// mask says yes, the mask's character where the data does.
bool maskcharacters(data& out, const data& m, const data& d) {
    uint32_t masktype = m.head.type, datatype = d.head.type;
    if (masktype == ASCII) {
        unsigned char shown = m.Ascii.character;
        switch (datatype) {
        case ASCII: out = asciicell(shown > BLANK ? d.Ascii.character : BLANK); return true;
        case INTEGER: out = asciicell(d.Integer.number != 0 ? shown : BLANK); return true;
        case REAL: out = asciicell(d.Real.number > 0.5 ? shown : BLANK); return true;
        default: return false;
        }
    }
    switch (masktype) {
    case INTEGER: out = asciicell(m.Integer.number != 0 ? d.Ascii.character : BLANK); return true;
    case REAL: out = asciicell(m.Real.number > 0.5 ? d.Ascii.character : BLANK); return true;
    default: return false;
    }
}

// Two numbers: the neighbour scaled by a real mask cell, or multiplied by a
// complex or quaternion one with the neighbour on the left. A mask cell of
// 0 (INTEGER, REAL, or COMPLEX with both parts 0) gives a zero of the
// product's type, whatever the neighbour, a NaN included. False for a pair
// that has no rule.
bool masknumbers(data& out, const data& m, const data& d) {
    const uint32_t masktype = m.head.type, datatype = d.head.type;
    switch (masktype) {
    case INTEGER:
    case REAL: {
        const double s = realnumber(m);
        const bool zero = s == 0.0;
        switch (datatype) {
        case INTEGER:
            if (masktype == INTEGER) {
                // The low 32 bits of the two's-complement product: it stays an INTEGER.
                out = freshcell(INTEGER);
                out.Integer.number = static_cast<int32_t>(uint32_t(d.Integer.number) * uint32_t(m.Integer.number));
                return true;
            }
            [[fallthrough]];
        case REAL: out = realcell(zero ? 0.0 : realnumber(d) * s); return true;
        case COMPLEX: out = complexcell(zero ? complex_number{} : product(d.Complex.number, s)); return true;
        case QUATERNION:
            out = quaternioncell(zero ? quaternion_number{} : product(d.Quaternion.number, s));
            return true;
        case OCTONION: out = octonioncell(zero ? octonion{} : product(octonionof(d), s)); return true;
        default: return false;
        }
    }
    case COMPLEX: {
        const complex_number z = m.Complex.number;
        const bool zero = z.real == 0.0 && z.imaginary == 0.0;
        switch (datatype) {
        case INTEGER:
        case REAL: out = complexcell(zero ? complex_number{} : product(realnumber(d), z)); return true;
        case COMPLEX: out = complexcell(zero ? complex_number{} : product(d.Complex.number, z)); return true;
        case QUATERNION:
            out = quaternioncell(zero ? quaternion_number{} : product(d.Quaternion.number, z));
            return true;
        default: return false;
        }
    }
    case QUATERNION: {
        const quaternion_number q = m.Quaternion.number;
        switch (datatype) {
        case INTEGER:
        case REAL: out = quaternioncell(product(realnumber(d), q)); return true;
        case COMPLEX: out = quaternioncell(product(d.Complex.number, q)); return true;
        case QUATERNION: out = quaternioncell(product(d.Quaternion.number, q)); return true;
        default: return false;
        }
    }
    case OCTONION:
        if (datatype != INTEGER && datatype != REAL) return false;
        out = octonioncell(product(realnumber(d), octonionof(m)));
        return true;
    default:
        return false;
    }
}

/* The neighbourhoods. */

// One axis: the offset of the current neighbour from the centre, the mask's
// half-width, the data's extent, the product of the data's extents of the
// axes up to this one (the next axis's stride), and the current element's
// coordinate, counted from 1.
struct ixes {
    int64_t counter;
    int64_t x;
    int64_t extent;
    uint64_t ax;
    int64_t position;
};

class neighbourhoods {
public:
    // argument and mask: the data and the mask, both held by the caller; the
    // shapes are checked against the element counts here (991), so that no
    // index can reach past the data's cells.
    neighbourhoods(const pointer& argument, const pointer& mask, pointer* pc, pointer* quads);

    // Builds the current element's neighbourhood value in E, the top (806 when
    // a product has no room above it, 994 for a pair without a rule, 27).
    void build(pointer* E);
    // Moves on to the next data element.
    void advance();
    // After a jump out of build: gives back the half-built block and the
    // operands of a product still above E.
    void abandonbuild();

private:
    data combine(const data& m, const data& d, uint32_t& MaHas, int16_t& depth);
    data product(const data& m, const data& d, uint32_t& MaHas, int16_t& depth);
    void pushside(const data& cell);

    const pointer& argument;
    const pointer& maskvalue;
    edgerule rule;
    pointer* pc;
    pointer* quads;
    std::vector<ixes> xix;
    data* building = nullptr;  // the neighbourhood block being filled, its first built cells owned
    uint32_t built = 0;
    pointer* E = nullptr;
    pointer* pushed = nullptr;  // the top of a product's operands above E
};

neighbourhoods::neighbourhoods(const pointer& argument, const pointer& mask, pointer* pc, pointer* quads)
    : argument(argument), maskvalue(mask), rule(edgeof(pc)), pc(pc), quads(quads) {
    const uint32_t rank = static_cast<uint32_t>(argument.rank);
    xix.resize(rank);
    uint64_t cells = 1, maskcells = 1;
    for (uint32_t a = 0; a < rank; ++a) {
        const int64_t extent = argument.shape_pointer[a].Integer.number;
        const int64_t width = mask.shape_pointer[a].Integer.number;
        if (extent < 0 || width < 1) [[unlikely]]
            exceptionthrow(991, nullptr, pc);
        cells *= uint64_t(extent);
        maskcells *= uint64_t(width);
        // Both products stay within the counts, which are 32-bit: no overflow.
        if (cells > argument.elements || maskcells > mask.elements) [[unlikely]]
            exceptionthrow(991, nullptr, pc);
        xix[a] = ixes{0, width / 2, extent, cells, 1};
    }
    if (cells != argument.elements || maskcells != mask.elements || !mask.data_pointer) [[unlikely]]
        exceptionthrow(991, nullptr, pc);
}

void neighbourhoods::build(pointer* top) {
    E = top;
    pushed = E;
    const uint32_t maskelems = maskvalue.elements;
    const data* maskp = maskvalue.data_pointer;
    const data* cells = argument.data_pointer;
    building = static_cast<data*>(getblock(size_t(maskelems) * sizeof(data)));
    built = 0;
    uint32_t MaHas = 0;
    int16_t depth = maskvalue.element.depth;
    for (ixes& axis : xix) axis.counter = -axis.x;
    for (; built < maskelems; ++built) {
        uint64_t index = 0;
        bool missing = false;
        uint64_t stride = 1;
        for (const ixes& axis : xix) {
            const int64_t p = coordinate(axis.position + axis.counter - 1, axis.extent, rule);
            if (p < 0) {
                missing = true;
                break;
            }
            index += stride * uint64_t(p);
            stride = axis.ax;
        }
        data* datapointer = building + built;
        if (missing) {
            *datapointer = freshcell(INTEGER);
            MaHas |= HASINTEGER;
        } else {
            *datapointer = combine(maskp[built], cells[index], MaHas, depth);
        }
        // The counters run like an odometer in step with the mask cells.
        for (ixes& axis : xix) {
            if (++axis.counter <= axis.x) break;
            axis.counter = -axis.x;
        }
    }
    uint32_t flags = maskvalue.type_details & ~(uint32_t(HAS) | COMPLEXED);
    if (maskelems > 1) flags &= ~uint32_t(ISONEELEMENT | ISSCALAR);
    pointer hood = maskvalue;
    holdblock(hood.shape_pointer);
    hood.type_details = flags | withcomplexed(MaHas, maskelems);
    hood.element.depth = depth;
    hood.data_pointer = building;
    building = nullptr;
    *E = hood;
    operations += static_cast<double>(maskelems);
}

void neighbourhoods::advance() {
    for (ixes& axis : xix) {
        if (++axis.position <= axis.extent) break;
        axis.position = 1;
    }
}

void neighbourhoods::abandonbuild() {
    if (building) {
        plaincells(building, built, maskvalue.elements - built);
        dropresults(building, maskvalue.elements);
        building = nullptr;
    }
    for (; pushed > E; --pushed) dereferencepoint(pushed);
}

data neighbourhoods::combine(const data& m, const data& d, uint32_t& MaHas, int16_t& depth) {
    const uint32_t masktype = m.head.type, datatype = d.head.type;
    data out;
    if (masktype < SUBARRAY || masktype > OCTONION || datatype < SUBARRAY || datatype > OCTONION ||
        masktype == UNI_CODE || datatype == UNI_CODE) [[unlikely]]
        exceptionthrow(994, nullptr, pc);
    if (productpair(masktype, datatype)) return product(m, d, MaHas, depth);
    bool done = masktype == ASCII || datatype == ASCII ? maskcharacters(out, m, d) : masknumbers(out, m, d);
    if (!done) [[unlikely]]
        exceptionthrow(994, nullptr, pc);
    MaHas |= kindbit(out.head.type);
    return out;
}

// One side of a product pushed above the top: a nested value with references
// of its own, a simple cell as a scalar of its own kind.
void neighbourhoods::pushside(const data& cell) {
    if (pushed > stacktop) [[unlikely]]
        exceptionthrow(806, nullptr, pc);
    pointer* to = pushed + 1;
    if (cell.head.type == SUBARRAY) {
        if (!nestedvalue(&cell)) [[unlikely]]
            exceptionthrow(994, nullptr, pc);
        *to = *static_cast<const pointer*>(cell.Subarray.pointer);
        referencepoint(to);
    } else {
        data* one = static_cast<data*>(getblock(sizeof(data)));
        sharecells(one, &cell, 1);
        *to = pointer{};
        to->rank = SCALAR;
        to->type_details = ISSCALAR | kindbit(cell.head.type);
        to->elements = 1;
        to->data_pointer = one;
    }
    pushed = to;
}

// The data side times the mask side, by MULTIPLY on the stack above E, with
// the machine's rule for an empty operand (the other one is the product).
data neighbourhoods::product(const data& m, const data& d, uint32_t& MaHas, int16_t& depth) {
    pushside(d);
    pushside(m);
    pointer* top = pushed;
    switch (emptyoperand(top[-1], top[0])) {
    case emptyside::right:
        dereferencepoint(top);
        break;
    case emptyside::left:
        dereferencepoint(top - 1);
        top[-1] = top[0];
        break;
    case emptyside::neither:
        multiply(&top, pc, quads);
        break;
    }
    pushed = E + 1;
    data out;
    uint32_t holderflags = storevalue(&out, E + 1, depth);
    pushed = E;
    MaHas |= holderflags ? holderflags : kindbit(out.head.type);
    return out;
}

}  // namespace

/* MASK over the data. */

pointer* mask(pointer* function, symtabs* variables, pointer* frame, pointer* subframe, pointer* sp, pointer* pc,
              pointer* quads, unsigned level) {
    (void)frame;
    (void)subframe;
    pointer maskvalue = *sp;
    pointer argument = sp[-1];
    const uint32_t n = argument.data_pointer ? argument.elements : 0;
    if (n == 0) {
        // No element, no run: the result is the empty data itself.
        pointer empty = argument;
        referencepoint(&empty);
        dereferencepoint(&maskvalue);
        *sp = empty;
        return sp;
    }

    neighbourhoods hoods(argument, maskvalue, pc, quads);
    pointer* E = sp;
    data* result = nullptr;
    uint32_t Has = 0;
    int16_t depth = argument.element.depth;
    uint32_t done = 0;
    bool placed = false;  // E holds a run's result not yet stored, ours to release
    try {
        result = static_cast<data*>(getblock(size_t(n) * sizeof(data)));
        functionrun runs(function, variables, quads, level, pc);
        for (; done < n; ++done) {
            hoods.build(E);  // the neighbourhood belongs to the run
            E = runs.runon(E);
            placed = true;
            // Values a run leaves under its topmost stay on the stack below the result.
            checkstorable(E, pc);
            storerunresult(result + done, E, Has, depth);
            placed = false;
            hoods.advance();
        }
    } catch (const ErrorJump&) {
        // The partial result and the neighbourhood go; the mask is back in its cell.
        hoods.abandonbuild();
        abandonruns(sp, E, placed);
        if (result) {
            plaincells(result, done, n - done);
            dropresults(result, n);
        }
        *sp = maskvalue;
        throw;
    }
    dereferencepoint(&maskvalue);

    holdblock(argument.shape_pointer);  // the data keeps its own until it is dropped
    finishresult(E, argument, result, Has, depth, n);
    return E;
}

/* The instruction. */

pointer* masking(level_state* running, pointer* pc) {
    pointer* top = running->sp;
    if (top->rank != FUNCTION) {
        exception(986, &running->sp, pc);
        return nullptr;
    }
    if (top->element.function.arguments != 1) {
        exception(987, &running->sp, pc);
        return nullptr;
    }
    if (!top->data_pointer || top->elements < 1) {
        exception(991, &running->sp, pc);
        return nullptr;
    }
    const pointer& maskvalue = top[-1];
    if (maskvalue.rank != top[-2].rank) {
        exception(985, &running->sp, pc);
        return nullptr;
    }
    if (maskvalue.rank < 0) {  // only data values have neighbours
        exception(994, &running->sp, pc);
        return nullptr;
    }
    for (int32_t axis = maskvalue.rank; axis-- > 0;) {
        if (maskvalue.shape_pointer[axis].Integer.number % 2 == 0) {
            exception(984, &running->sp, pc);
            return nullptr;
        }
    }
    pointer function = *top;
    running->sp = top - 1;
    pointer* result;
    try {
        result = mask(&function, running->variables, running->frame, running->subframe, running->sp, pc,
                      running->quads, running->level + 1);
    } catch (const ErrorJump&) {
        dropreference(&function);
        throw;
    }
    dropreference(&function);
    // As RIGHT: the value under the result (the data) goes, the result moves down.
    running->sp = result;
    if (operandsof(running) >= 2) righttop(running);
    return running->sp;
}
