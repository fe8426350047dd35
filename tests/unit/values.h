// values.h: element cells and values built by hand, as the compiler and the
// operations leave them, for the unit tests that call an operation directly.
//
// The cell builders give each kind the subtype a number written in a program
// gets (_NUMBER_, or _CARTESIAN_ for the hypercomplex kinds); a test that
// needs another passes it. Octonion and nested cells, and the values, live in
// counted blocks from getblock: a test either hands them to the operation,
// which takes over their references, or releases them with dereferencepoint.
// A fixture that frees its own blocks records the blocks these return.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/structures.h"
#include "number/arithmetics.h"
#include "storage/refderef.h"

namespace testvalues {

/* Cells. */

inline data integer(int32_t n, uint16_t subtype = _NUMBER_) {
    data cell{};
    cell.Integer.type = INTEGER;
    cell.Integer.subtype = subtype;
    cell.Integer.number = n;
    return cell;
}

// (realcell, not real: structures.h has a struct of that name.)
inline data realcell(double x, uint16_t subtype = _NUMBER_) {
    data cell{};
    cell.Real.type = REAL;
    cell.Real.subtype = subtype;
    cell.Real.number = x;
    return cell;
}

inline data character(unsigned char c, uint16_t subtype = _GENERIC_) {
    data cell{};
    cell.Ascii.type = ASCII;
    cell.Ascii.subtype = subtype;
    cell.Ascii.character = c;
    return cell;
}

inline data complexcell(double re, double im, uint16_t subtype = _CARTESIAN_, uint16_t subdetail = 0) {
    data cell{};
    cell.Complex.type = COMPLEX;
    cell.Complex.subtype = subtype;
    cell.Complex.subdetail = subdetail;
    cell.Complex.number = {re, im};
    return cell;
}

inline data quaternioncell(double r, double i, double j, double k, uint16_t subtype = _CARTESIAN_) {
    data cell{};
    cell.Quaternion.type = QUATERNION;
    cell.Quaternion.subtype = subtype;
    cell.Quaternion.number = {r, i, j, k};
    return cell;
}

// The components in order from the real one; those not given are 0. The cell
// owns its component block.
inline data octonioncell(std::initializer_list<double> components, uint16_t subtype = _CARTESIAN_) {
    double parts[8] = {};
    int k = 0;
    for (double x : components) parts[k++] = x;
    octonion* block = static_cast<octonion*>(getblock(sizeof(octonion)));
    std::memcpy(static_cast<void*>(block), parts, sizeof parts);
    data cell{};
    cell.Subarray.type = OCTONION;
    cell.Subarray.subtype = subtype;
    cell.Subarray.pointer = block;
    return cell;
}

// A SUBARRAY cell holding the value: the value's references move into the cell.
inline data nested(const pointer& inner) {
    pointer* holder = static_cast<pointer*>(getblock(sizeof(pointer)));
    *holder = inner;
    data cell{};
    cell.Subarray.type = SUBARRAY;
    cell.Subarray.pointer = holder;
    return cell;
}

// The cell, its block recorded among those a fixture frees itself.
inline data recorded(data cell, std::vector<void*>& blocks) {
    blocks.push_back(cell.Subarray.pointer);
    return cell;
}

// The blocks of a fixture that builds values and code by hand and frees every
// block it made when it ends, whatever the test did with them.
struct recordedblocks {
    std::vector<void*> blocks;

    recordedblocks() = default;
    recordedblocks(const recordedblocks&) = delete;
    recordedblocks& operator=(const recordedblocks&) = delete;
    ~recordedblocks() {
        for (void* block : blocks) freeblock(block);
    }

    void* block(size_t bytes) {
        void* made = getblock(bytes);
        blocks.push_back(made);
        return made;
    }

    // A copy of the text in a block of its own: a name, or the source of a cell.
    char* copy(const char* text) {
        char* made = static_cast<char*>(block(std::strlen(text) + 1));
        std::strcpy(made, text);
        return made;
    }

    data octonioncell(std::initializer_list<double> components, uint16_t subtype = _CARTESIAN_) {
        return recorded(testvalues::octonioncell(components, subtype), blocks);
    }
    data nested(const pointer& inner) { return recorded(testvalues::nested(inner), blocks); }
};

// The components of an octonion cell: octonionof, arithmetics.h.
using ::octonionof;

/* Kind flags. */

// The element-kind flag of a cell type (0 for the kinds that have none).
inline uint32_t hasflag(uint32_t type) { return kindbit(type) & HAS; }

// The kind flags of a value holding the cells, as the producers set them: a
// nested cell makes it STRUCTURED, and two kinds or more among more than one
// cell make it COMPLEXED (nested cells are no kind of their own there).
inline uint32_t kindsof(const std::vector<data>& cells) {
    uint32_t has = 0;
    int kinds = 0;
    for (const data& cell : cells) {
        if (cell.head.type == SUBARRAY) {
            has |= STRUCTURED | ISSTRUCTURE;
            continue;
        }
        const uint32_t flag = hasflag(cell.head.type);
        if (flag && !(has & flag)) ++kinds;
        has |= flag;
    }
    if (kinds > 1 && cells.size() > 1) has |= COMPLEXED;
    return has;
}

/* Values in counted blocks. */

// A value of the given shape (none: a scalar) holding the cells, with the
// kind and form flags and depth 1 (a scalar 0); the cells' references move
// into the value.
inline pointer value(const std::vector<data>& cells, const std::vector<int32_t>& shape) {
    pointer p{};
    p.rank = int32_t(shape.size());
    p.elements = uint32_t(cells.size());
    p.element.depth = p.rank ? 1 : 0;
    p.type_details = kindsof(cells) | (p.rank == 0 ? ISSCALAR : p.rank == 1 ? ISVECTOR : ISARRAY);
    if (p.rank) {
        p.shape_pointer = static_cast<data*>(getblock(shape.size() * sizeof(data)));
        for (size_t k = 0; k < shape.size(); ++k) p.shape_pointer[k] = integer(shape[k]);
    }
    if (cells.empty()) {
        p.type_details |= ISEMPTY;
    } else {
        p.data_pointer = static_cast<data*>(getblock(cells.size() * sizeof(data)));
        std::memcpy(static_cast<void*>(p.data_pointer), cells.data(), cells.size() * sizeof(data));
    }
    return p;
}

inline pointer vector(const std::vector<data>& cells) { return value(cells, {int32_t(cells.size())}); }

inline pointer scalar(const data& cell) { return value({cell}, {}); }

inline pointer integers(std::initializer_list<int32_t> numbers) {
    std::vector<data> cells;
    for (int32_t n : numbers) cells.push_back(integer(n));
    return vector(cells);
}

// An array of integers of the given shape.
inline pointer integerarray(const std::vector<int32_t>& numbers, const std::vector<int32_t>& shape) {
    std::vector<data> cells;
    for (int32_t n : numbers) cells.push_back(integer(n));
    return value(cells, shape);
}

/* Instruction cells. */

// The cell of an instruction as the compiler writes it; verb is its token,
// for the reports that name it.
inline pointer instruction(uint16_t verb = 0) {
    pointer cell{};
    cell.rank = OPERATOR;
    cell.type_details = ISOPERATOR;
    cell.element.operator_.verb = verb;
    return cell;
}

/* Reading values back. */

inline std::vector<int32_t> shapeof(const pointer& p) {
    std::vector<int32_t> lengths;
    for (int32_t k = 0; k < p.rank; ++k) lengths.push_back(p.shape_pointer[k].Integer.number);
    return lengths;
}

inline std::vector<uint32_t> typesof(const pointer& p) {
    std::vector<uint32_t> types;
    for (uint32_t k = 0; k < p.elements && p.data_pointer; ++k) types.push_back(p.data_pointer[k].head.type);
    return types;
}

// The numbers of the INTEGER cells; -1 for a cell of another type.
inline std::vector<int32_t> numbersof(const pointer& p) {
    std::vector<int32_t> numbers;
    for (uint32_t k = 0; k < p.elements && p.data_pointer; ++k)
        numbers.push_back(p.data_pointer[k].head.type == INTEGER ? p.data_pointer[k].Integer.number : -1);
    return numbers;
}

}  // namespace testvalues
