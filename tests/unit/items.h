// items.h: values written as lists of items, read back as short texts, and a
// stack to run a dyadic function on, for the tests of the dyadic engine.
//
// An item says what one cell holds; value() writes the cells into counted
// blocks with the flags a producer sets. The texts: I5 (INTEGER), R0.5 (REAL,
// 17 digits, so that -0 and every last bit show), C(re,im), Q(r,i,j,k),
// O(eight parts), Aa (a character), <value> (a nested element), (a b c) a
// vector, [2x3](...) an array with its shape.
#pragma once

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/structures.h"
#include "dyadic/engine.h"
#include "report/exception.h"
#include "storage/refderef.h"
#include "values.h"

namespace testitems {

using dyadicfunction = void (*)(pointer**, pointer*, pointer*);

/* The numbers and the messages the tests of the engines share. */

namespace common {
inline constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();
inline constexpr double INF = std::numeric_limits<double>::infinity();

inline const std::string E17 = "17 - dyadic function arguments are not conformable.";
inline const std::string E162 = "162 - Incompatible data types for the dyadic operator.";
inline const std::string E806 = "806 - stack full.";
inline const std::string E991 = "991 - an impossible case occured -- something is not as it should be.";
inline const std::string E994 = "994 - implementation restriction.";
}  // namespace common

/* Building values. */

struct item {
    uint32_t type = INTEGER;
    int32_t integer = 0;
    double part[8] = {};
    unsigned char character = 0;
    pointer inner{};  // SUBARRAY: the nested value (its references pass to the cell)
    uint16_t subtype = _NUMBER_;
    uint16_t subdetail = 0;
};

inline item I(int32_t v, uint16_t subtype = _NUMBER_) {
    item it;
    it.integer = v;
    it.subtype = subtype;
    return it;
}
inline item R(double v, uint16_t subtype = _NUMBER_) {
    item it;
    it.type = REAL;
    it.part[0] = v;
    it.subtype = subtype;
    return it;
}
inline item C(double re, double im, uint16_t subtype = _NUMBER_) {
    item it;
    it.type = COMPLEX;
    it.part[0] = re;
    it.part[1] = im;
    it.subtype = subtype;
    return it;
}
inline item Q(double r, double i, double j, double k, uint16_t subtype = _NUMBER_) {
    item it;
    it.type = QUATERNION;
    it.part[0] = r;
    it.part[1] = i;
    it.part[2] = j;
    it.part[3] = k;
    it.subtype = subtype;
    return it;
}
// The parts in order from the real one; those not given are 0.
inline item O(std::initializer_list<double> parts, uint16_t subtype = _NUMBER_) {
    item it;
    it.type = OCTONION;
    int k = 0;
    for (double p : parts) it.part[k++] = p;
    it.subtype = subtype;
    return it;
}
inline item A(unsigned char c) {
    item it;
    it.type = ASCII;
    it.character = c;
    it.subtype = _GENERIC_;
    return it;
}
// A 16-bit character 0.
inline item U() {
    item it;
    it.type = UNI_CODE;
    it.subtype = _GENERIC_;
    return it;
}
// A HANDLE cell without a stream.
inline item H(uint16_t subtype = _BINARY_) {
    item it;
    it.type = HANDLE;
    it.subtype = subtype;
    return it;
}
inline item N(pointer inner) {
    item it;
    it.type = SUBARRAY;
    it.inner = inner;
    it.subtype = _GENERIC_;
    return it;
}
inline item withsubtype(item it, uint16_t subtype, uint16_t subdetail = 0) {
    it.subtype = subtype;
    it.subdetail = subdetail;
    return it;
}

// The numbers with the subtype _GENERIC_, as the results of other operations
// carry it, so that a subtype a result shows is the function's own.
namespace generic {
inline item I(int32_t v) { return testitems::I(v, _GENERIC_); }
inline item R(double v) { return testitems::R(v, _GENERIC_); }
inline item C(double re, double im) { return testitems::C(re, im, _GENERIC_); }
inline item Q(double r, double i, double j, double k) { return testitems::Q(r, i, j, k, _GENERIC_); }
inline item O(std::initializer_list<double> parts) { return testitems::O(parts, _GENERIC_); }
}  // namespace generic

inline data* cells(uint32_t n) { return static_cast<data*>(getblock(size_t(n) * sizeof(data))); }

inline void writecell(data& cell, const item& it) {
    cell.head.type = it.type;
    cell.head.subtype = it.subtype;
    cell.head.subdetail = it.subdetail;
    switch (it.type) {
    case INTEGER: cell.Integer.number = it.integer; break;
    case REAL: cell.Real.number = it.part[0]; break;
    case COMPLEX: cell.Complex.number = {it.part[0], it.part[1]}; break;
    case QUATERNION: cell.Quaternion.number = {it.part[0], it.part[1], it.part[2], it.part[3]}; break;
    case ASCII: cell.Ascii.character = it.character; break;
    case OCTONION: {
        void* block = getblock(sizeof(octonion));
        std::memcpy(block, it.part, sizeof(octonion));
        cell.Subarray.pointer = block;
        break;
    }
    case SUBARRAY: {
        pointer* holder = static_cast<pointer*>(getblock(sizeof(pointer)));
        *holder = it.inner;
        cell.Subarray.pointer = holder;
        break;
    }
    default: break;  // a HANDLE cell without a stream, a 16-bit character 0
    }
}

// A value of the given shape (none: a scalar) with its flags as a producer
// sets them; mixed forces COMPLEXED, which sends the value down the walks
// that look at every cell.
inline pointer value(const std::vector<item>& items, const std::vector<uint32_t>& shape, bool mixed = false) {
    pointer v{};
    v.rank = static_cast<int32_t>(shape.size());
    v.elements = static_cast<uint32_t>(items.size());
    if (!items.empty()) v.data_pointer = cells(v.elements);
    uint32_t kinds = 0;
    for (uint32_t i = 0; i < v.elements; ++i) {
        writecell(v.data_pointer[i], items[i]);
        kinds |= items[i].type == SUBARRAY ? uint32_t(STRUCTURED | ISSTRUCTURE)
                 : items[i].type == HANDLE ? uint32_t(HASFILE)
                                           : kindbit(items[i].type);
    }
    if (v.elements > 1 && std::popcount(kinds & uint32_t(HAS)) > 1) kinds |= COMPLEXED;
    if (mixed) kinds |= COMPLEXED;
    v.type_details = kinds;
    if (v.rank > 0) {
        v.shape_pointer = cells(v.rank);
        for (int a = 0; a < v.rank; ++a) {
            v.shape_pointer[a].Integer.type = INTEGER;
            v.shape_pointer[a].Integer.subtype = _NUMBER_;
            v.shape_pointer[a].Integer.number = static_cast<int32_t>(shape[a]);
        }
    }
    v.type_details |= v.rank == 0 ? ISSCALAR : v.rank == 1 ? ISVECTOR : ISARRAY;
    if (v.rank > 0 && v.elements == 1) v.type_details |= ISONEELEMENT;
    if (v.elements == 0) v.type_details |= ISEMPTY;
    v.element.depth = static_cast<int16_t>(v.rank > 0 ? 1 : 0);
    return v;
}

inline pointer scalar(const item& it) { return value({it}, {}); }
inline pointer vec(const std::vector<item>& items, bool mixed = false) {
    return value(items, {static_cast<uint32_t>(items.size())}, mixed);
}
inline pointer integers(std::initializer_list<int32_t> numbers) {
    std::vector<item> items;
    for (int32_t n : numbers) items.push_back(I(n));
    return vec(items);
}

// A second holder of a value's blocks, as a variable holds what it is bound to.
inline pointer share(const pointer& v) {
    pointer copy = v;
    referencepoint(&copy);
    return copy;
}

inline void drop(pointer& v) { dereferencepoint(&v); }

/* Reading values back. */

// How describe reads a value: the plain texts above, or with any of these.
enum reading : unsigned {
    plain = 0,
    subtypes = 1,        // each cell but a nested one followed by a letter for its subtype:
                         // b (_BOOLEAN_), l (_LOGICAL_), n (_NUMBER_), x (_BINARY_)
    charactercodes = 2,  // a character as its code: A200
    unsignednan = 4,     // a NaN reads "nan" whatever its sign, where no rule promises one
};

// NaN prints with its sign, unless unsignednan.
inline std::string number(double x, unsigned how = plain) {
    if ((how & unsignednan) && std::isnan(x)) return "nan";
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}

inline std::string parts(const double* p, int n, unsigned how = plain) {
    std::string s = "(";
    for (int k = 0; k < n; ++k) s += (k ? "," : "") + number(p[k], how);
    return s + ")";
}

inline std::string describe(const pointer& v, unsigned how = plain);

inline std::string describecell(const data& c, unsigned how = plain) {
    std::string s;
    switch (c.head.type) {
    case INTEGER: s = "I" + std::to_string(c.Integer.number); break;
    case REAL: s = "R" + number(c.Real.number, how); break;
    case COMPLEX: s = "C" + parts(&c.Complex.number.real, 2, how); break;
    case QUATERNION: s = "Q" + parts(&c.Quaternion.number.real, 4, how); break;
    case OCTONION: s = "O" + parts(&testvalues::octonionof(c).real, 8, how); break;
    case ASCII:
        s = (how & charactercodes) ? "A" + std::to_string(c.Ascii.character)
                                   : std::string("A") + static_cast<char>(c.Ascii.character);
        break;
    case SUBARRAY: return "<" + describe(*static_cast<const pointer*>(c.Subarray.pointer), how) + ">";
    default: return "?" + std::to_string(c.head.type);
    }
    if (how & subtypes) {
        switch (c.head.subtype) {
        case _BOOLEAN_: s += "b"; break;
        case _LOGICAL_: s += "l"; break;
        case _NUMBER_: s += "n"; break;
        case _BINARY_: s += "x"; break;
        default: break;
        }
    }
    return s;
}

inline std::string describe(const pointer& v, unsigned how) {
    if (v.rank == 0) return v.elements ? describecell(v.data_pointer[0], how) : "?empty";
    std::string s;
    if (v.rank > 1) {
        s = "[";
        for (int a = 0; a < v.rank; ++a) s += (a ? "x" : "") + std::to_string(v.shape_pointer[a].Integer.number);
        s += "]";
    }
    s += "(";
    for (uint32_t i = 0; i < v.elements; ++i) s += (i ? " " : "") + describecell(v.data_pointer[i], how);
    return s + ")";
}

/* The stack a dyadic function runs on. */

// A small stack, the globals main sets up, and the #CT cell the fixture
// chooses; every test ends with as many live blocks (counted in debug
// builds) as it began with, so a leak or a block freed twice fails.
class DyadicStack : public ::testing::Test {
public:
    pointer stack[64]{};
    pointer quadrow[NUMOFQUADS]{};
    long livebefore = 0;

    // The #CT value of the fixture's tests.
    virtual pointer tolerance() = 0;

    // How text reads results.
    unsigned reading = plain;

    void SetUp() override {
        static data* scratch = [] {
            data* block = cells(1);
            makepermanent(block);
            return block;
        }();
        scalaricus = scratch;
        summation = pointer{};
        summation.type_details = ISSCALAR;
        summation.elements = 1;
        stacktop = stack + 60;
        operations = 0;
        A_Problem = 0;
        livebefore = liveblocks();
        quadrow[QUADCT] = tolerance();
    }

    void TearDown() override {
        drop(quadrow[QUADCT]);
        if (livebefore >= 0) {
            EXPECT_EQ(liveblocks(), livebefore) << "blocks leaked or freed twice";
        }
    }

    // #CT becomes the REAL scalar ct.
    void settolerance(double ct) {
        drop(quadrow[QUADCT]);
        quadrow[QUADCT] = scalar(R(ct));
    }

    // The text of op on the two values, which it consumes; the result is dropped.
    std::string text(dyadicfunction op, pointer left, pointer right) {
        pointer result = call(op, left, right);
        std::string s = describe(result, reading);
        drop(result);
        return s;
    }

    // Runs op with left below right; the result is in stack[1].
    pointer call(dyadicfunction op, pointer left, pointer right) {
        stack[1] = left;
        stack[2] = right;
        pointer* sp = &stack[2];
        op(&sp, nullptr, quadrow);
        EXPECT_EQ(sp, &stack[1]) << "the stack is one cell lower";
        return stack[1];
    }

    // Runs op expecting an error: returns the message written, checks that the
    // stack did not move and releases both operands, which must still be whole.
    std::string failure(dyadicfunction op, pointer left, pointer right) {
        std::string message = failurekept(op, left, right);
        dereferencepoint(&stack[1]);
        dereferencepoint(&stack[2]);
        return message;
    }

    // The same, leaving the operands in stack[1] and stack[2] for the test.
    std::string failurekept(dyadicfunction op, pointer left, pointer right) {
        stack[1] = left;
        stack[2] = right;
        pointer* sp = &stack[2];
        testing::internal::CaptureStderr();
        bool jumped = false;
        try {
            op(&sp, nullptr, quadrow);
        } catch (const ErrorJump& jump) {
            jumped = jump.value == -1;
        }
        std::string message = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(jumped);
        EXPECT_EQ(sp, &stack[2]);
        size_t begin = message.find_first_not_of('\n');
        size_t end = message.find('\n', begin);
        return begin == std::string::npos ? "" : message.substr(begin, end - begin);
    }
};

}  // namespace testitems
