// compact.cpp: the compact code text (itox, rtox, realtox, TOAddr1, TOAddr).
#include "storage/compact.h"

#include <cmath>
#include <cstring>

#include "core/structures.h"
#include "core/tokens.h"
#include "report/codecells.h"
#include "report/exception.h"
#include "report/printer.h"
#include "storage/references.h"

// ---------------------------------------------------------------------------
// Numbers.

int itox(char* buffer, int32_t n) {
    char* out = buffer;
    // The magnitude as unsigned, so that the most negative integer negates too.
    uint32_t magnitude = static_cast<uint32_t>(n);
    if (n < 0) {
        *out++ = '-';
        magnitude = 0u - magnitude;
    }
    int digits = 0;
    do {
        *out++ = static_cast<char>('@' + (magnitude & 15));
        magnitude >>= 4;
    } while (magnitude != 0 && ++digits < 8);
    *out = '\0';
    return static_cast<int>(out - buffer);
}

int rtox(char* buffer, double x) {
    if (x == 0 || !std::isfinite(x)) return realtox(buffer, x);  // outside its domain
    char* out = buffer;
    const bool negative = x < 0;
    if (negative) x = -x;
    // The logarithm is truncated before the division and the quotient again:
    // the exponent is an estimate, and the digits below make up for it.
    const int exponent = static_cast<int>(std::trunc(std::log(x)) / std::log(2.0));
    out += itox(out, exponent);
    *out++ = ':';
    if (negative) *out++ = '-';
    x = std::ldexp(x, -(exponent + 4));
    for (int digit = 0; digit < 16; ++digit) {
        x *= 16;
        int d = static_cast<int>(x);
        if (d < 0) d = 0;
        if (d > 15) d = 15;
        *out++ = static_cast<char>('@' + d);
        x -= d;
        if (x == 0) break;
    }
    *out = '\0';
    return static_cast<int>(out - buffer);
}

int realtox(char* buffer, double x) {
    if (std::isnan(x)) {
        std::strcpy(buffer, "X");
        return 1;
    }
    if (std::isinf(x)) {
        std::strcpy(buffer, x > 0 ? "" : "-");
        return x > 0 ? 0 : 1;
    }
    if (std::fabs(x) < MAXLONG && x == std::floor(x)) return itox(buffer, static_cast<int32_t>(x));
    return rtox(buffer, x);
}

namespace {

// ---------------------------------------------------------------------------
// The growing text. Every write asks for its room first; a buffer that is too
// small is replaced by a larger counted block holding the text so far.
struct CompactText {
    char** space;
    size_t* all;
    size_t pos;
    // The text of a memo key: values spelled apart as well as alike (see
    // keytext1 in compact.h).
    bool key = false;

    void reserve(size_t bytes) {
        const size_t needed = pos + bytes + 1;  // and the NUL
        if (*space && needed <= *all) return;
        size_t size = *all * 2;
        if (size < needed + 1032) size = needed + 1032;
        char* larger = static_cast<char*>(getblock(size));
        if (*space) {
            std::memcpy(larger, *space, pos);
            freeblock(*space);
        }
        *space = larger;
        *all = size;
    }

    void put(const char* text, size_t length) {
        reserve(length);
        std::memcpy(*space + pos, text, length);
        pos += length;
        (*space)[pos] = '\0';
    }
    void put(const char* text) { put(text, std::strlen(text)); }
    void put(char c) { put(&c, 1); }

    void integer(int32_t n) {
        char digits[COMPACTNUMBER];
        put(digits, static_cast<size_t>(itox(digits, n)));
    }
    void realpart(double x) {
        if (key && x == 0 && std::signbit(x)) {
            put("-@");  // a key keeps the sign of 0, which 1 DIVIDE shows
            return;
        }
        char digits[COMPACTNUMBER];
        put(digits, static_cast<size_t>(realtox(digits, x)));
    }

    // The two-character code of a token. The tokens without a code (the name
    // kinds) hold NUL bytes, which would end the text: they add nothing. A
    // few tokens share a code (RAVELAXIS and CATENATEAXIS, TRACE, STEP and
    // RUN): a key spells the token's number, two digits, instead.
    void code(unsigned token) {
        if (token >= NUMBER_OF_TOKENS) return;
        if (key) {
            put(static_cast<char>('@' + (token & 15)));
            put(static_cast<char>('@' + (token >> 4 & 15)));
            return;
        }
        for (int i = 0; i < 2; ++i)
            if (Addressnames[token][i]) put(Addressnames[token][i]);
    }
};

void appendcompact(CompactText& text, const pointer& point, int func);

// The data text of a CHECK or label cell, bounded by the cell's element count.
void appenddatatext(CompactText& text, const instructionparts& parts) {
    const size_t length = parts.datatext ? strnlen(parts.datatext, parts.datalength) : 0;
    if (text.key) {
        // The length in front: a key tells where the text ends.
        text.integer(static_cast<int32_t>(length));
        text.put(':');
    }
    if (length) text.put(parts.datatext, length);
}

// The one code of a reduction, scan or outer product of ADD, MULTIPLY, AND or
// OR, or null: the others are spelt by the two codes of their function and
// operator.
const char* combinedcode(uint16_t verb, uint16_t function) {
    if (verb != REDUCE && verb != OUTERPRODUCT && verb != SCAN && verb != SCANAXIS && verb != SCANLASTAXIS)
        return nullptr;
    switch (function) {
    case ADD: return "sU";
    case MULTIPLY: return "pR";
    case AND: return "aL";
    case OR: return "aN";
    default: return nullptr;
    }
}

// An instruction cell, from an even position of the text: the codes of the
// operation a derived or conditional instruction holds, then its own; the
// text of a CHECK or a label; nothing for a comment.
void appendoperator(CompactText& text, const pointer& cell) {
    if (text.pos & 1) text.put(' ');
    const instructionparts parts = readinstruction(cell);
    switch (parts.form) {
    case instructionform::derived:
        // One code for both stands for a reduction, a scan or an outer
        // product alike: a key spells them apart.
        if (const char* combined = text.key ? nullptr : combinedcode(parts.verb, parts.adverb)) {
            text.put(combined);
        } else {
            text.code(parts.adverb);
            text.code(parts.verb);
        }
        return;
    case instructionform::conditional:
        if (parts.modifier || text.key) text.code(parts.modifier);
        text.code(parts.adverb);
        text.code(parts.verb);
        return;
    case instructionform::transfer:
        if (parts.verb == JUMP) {
            text.put("jp");
        } else {
            text.put("ch");
            appenddatatext(text, parts);
        }
        return;
    case instructionform::label:
    case instructionform::comment:
        appenddatatext(text, parts);
        return;
    case instructionform::plain:
        if (parts.verb == NOOP) return;  // neither a label nor a comment: nothing
        if (parts.verb == MASK && parts.adverb) text.code(parts.adverb);
        text.code(parts.verb);
        return;
    }
}

void appendfunction(CompactText& text, const pointer& function, int func) {
    const int arguments = function.element.function.arguments;
    if (function.element.function.locals) {
        text.put("vA");
        text.integer(function.element.function.locals);
    }
    switch (arguments) {
    case 0: text.put("nI"); break;
    case 1: text.put("mO"); break;
    case 2: text.put("dY"); break;
    case 3: text.put("tR"); break;
    default:
        if (arguments < 0) {
            text.put("fU");
        } else {
            text.put("aR");
            text.integer(arguments);
            text.put("fU");
        }
        break;
    }
    forbodycells(function, [&](const pointer& cell) { appendcompact(text, cell, func + 1); });
    text.put(';');
    if (function.type_details & ISOPERATOR) text.put("oP");
}

// A hypercomplex number: the parts up to the last one that is not 0, each
// after its letter; angles stay in radians.
void appendhypercomplex(CompactText& text, const data& cell, const double* parts, int count) {
    static const char cartesianletters[] = "ijklmno";
    static const char polarletters[] = "pqrstuv";
    const char* letters = cell.head.subtype == _POLAR_ ? polarletters : cartesianletters;
    text.put('\\');
    if (cell.head.subtype == _NUMBER_) text.put('#');
    int last = count - 1;
    while (last > 0 && parts[last] == 0 && !(text.key && std::signbit(parts[last]))) --last;
    text.realpart(parts[0]);
    for (int k = 1; k <= last; ++k) {
        text.put(letters[k - 1]);
        text.realpart(parts[k]);
    }
}

// What a key writes in front of a cell besides its value: the kind of a
// hypercomplex number (3i0 is not 3), the cell's subtype and subdetail
// (T is not 1, 2p0 is not 2) and the name of a named one, when any of them
// is there. An integer and a real of the same value stay alike: they are one
// number to every operation.
void appendkeymarks(CompactText& text, const data& cell) {
    const uint32_t type = cell.head.type;
    const bool hypercomplex = type == COMPLEX || type == QUATERNION || type == OCTONION;
    if (!hypercomplex && !cell.head.subtype && !cell.head.subdetail) return;
    text.put('~');
    text.integer(hypercomplex ? static_cast<int32_t>(type) : 0);
    text.put('~');
    text.integer(cell.head.subtype);
    text.put('~');
    text.integer(cell.head.subdetail);
    if (const char* name = cellname(cell)) {
        text.put(':');
        text.put(name);
        text.put(' ');
    }
}

void appendcelltext(CompactText& text, data& cell, int func, bool mixed) {
    if (text.key && cell.head.type != SUBARRAY) appendkeymarks(text, cell);
    switch (cell.head.type) {
    case SUBARRAY:
        text.put('(');
        if (cell.Subarray.pointer) appendcompact(text, descriptorin(cell.Subarray.pointer), func + 1);
        text.put(')');
        break;
    case ASCII: {
        const char quoted[3] = {'\'', static_cast<char>(cell.Ascii.character), '\''};
        text.put(quoted, 3);
        break;
    }
    case UNI_CODE: {
        char hex[16];
        // In a key the letter tells the code from a character: "'u5'" is not "'5'".
        const int length = std::snprintf(hex, sizeof hex, text.key ? "'u%X'" : "'%X'", cell.Unicode.character);
        text.put(hex, static_cast<size_t>(length));
        break;
    }
    case INTEGER:
        text.put('\\');
        text.integer(cell.Integer.number);
        break;
    case REAL: {
        const double x = cell.Real.number;
        if (std::isnan(x)) {
            text.put("\\X");
        } else if (std::isinf(x)) {
            text.put(x > 0 ? "\\Z" : "\\-Z");
        } else if (text.key && x == 0 && std::signbit(x)) {
            text.put('\\');
            text.realpart(x);
        } else if (std::fabs(x) < MAXLONG && x == std::floor(x)) {
            // Inside a mixed value the cell becomes that INTEGER, as on display.
            if (mixed && !(cell.head.subdetail & NAMED)) becomeinteger(cell, x);
            text.put('\\');
            text.integer(static_cast<int32_t>(x));
        } else {
            char digits[COMPACTNUMBER];
            text.put('\\');
            text.put(digits, static_cast<size_t>(rtox(digits, x)));
        }
        break;
    }
    case COMPLEX: {
        const double parts[2] = {cell.Complex.number.real, cell.Complex.number.imaginary};
        appendhypercomplex(text, cell, parts, 2);
        break;
    }
    case QUATERNION: {
        const quaternion_number& q = cell.Quaternion.number;
        const double parts[4] = {q.real, q.i, q.j, q.k};
        appendhypercomplex(text, cell, parts, 4);
        break;
    }
    case OCTONION: {
        const octonion* o = static_cast<const octonion*>(cell.Subarray.pointer);
        if (!o) {
            text.put("??? ");
            break;
        }
        const double parts[8] = {o->real, o->i, o->j, o->k, o->l, o->m, o->n, o->o};
        appendhypercomplex(text, cell, parts, 8);
        break;
    }
    default:
        text.put("??? ");
        break;
    }
}

// A nested value shared at many levels is spelt out along every way down to
// it, so a value of a dozen elements can have a text of tens of megabytes.
// At run time every nested value and every stretch of cells is a safe point
// for a pending interrupt; the buffer is the caller's to free when the walk
// jumps, as when it cannot grow.
constexpr uint32_t TEXTSTRETCH = 1u << 14;

void textpoint() {
    if (!compiling()) pollinterrupt();
}

// Characters a key spells one by one: a code of the 16-bit kind among them,
// whose hexadecimal digits would not tell it from characters, or a cell with
// marks of its own (a binary character).
bool keepscharactersapart(const CompactText& text, const pointer& point) {
    if (!text.key) return false;
    for (uint32_t i = 0; i < point.elements; ++i) {
        const data& cell = point.data_pointer[i];
        if (cell.head.type != ASCII || cell.head.subtype || cell.head.subdetail) return true;
    }
    return false;
}

void appendvalue(CompactText& text, const pointer& point, int func) {
    data* cells = point.data_pointer;
    if (!cells) return;  // no data block: nothing
    const uint32_t details = point.type_details;
    const bool mixed = details & (COMPLEXED | STRUCTURED);
    if ((details & HASASCII) && !mixed && !keepscharactersapart(text, point)) {
        if (func) text.put('\'');
        text.reserve(point.elements);
        for (uint32_t i = 0; i < point.elements; ++i) {
            if (i % TEXTSTRETCH == TEXTSTRETCH - 1) textpoint();
            if (cells[i].head.type == UNI_CODE) {
                char hex[8];
                text.put(hex, static_cast<size_t>(std::snprintf(hex, sizeof hex, "%X", cells[i].Unicode.character)));
            } else {
                text.put(static_cast<char>(cells[i].Ascii.character));
            }
        }
        if (func) text.put('\'');
    } else {
        if (point.element.depth) text.put('(');
        for (uint32_t i = 0; i < point.elements; ++i) {
            if (i % TEXTSTRETCH == TEXTSTRETCH - 1) textpoint();
            appendcelltext(text, cells[i], func, mixed);
        }
        if (point.element.depth) text.put(')');
    }
    if (!(details & ISSCALAR) && point.rank >= 2) {
        text.put('[');
        if (point.shape_pointer)
            for (int32_t axis = 0; axis < point.rank; ++axis) {
                text.put('$');
                text.integer(point.shape_pointer[axis].Integer.number);
            }
        text.put(']');
    }
    if (details & CONDITIONAL) text.put(details & YES ? "?y" : "?n");
}

// The 1-based number of a numbered local, wrapping as the 32-bit text does.
int32_t localtextnumber(const pointer& cell) { return static_cast<int32_t>(localnumber(cell)); }

// A key writes a value's rank and shape in front of it, so that a scalar, a
// vector of one element and a matrix of the same elements, or two empty
// values, are spelled apart, and the text of a character vector ends where
// its count says.
void appendkeyshape(CompactText& text, const pointer& point) {
    text.put('[');
    text.integer(point.rank);
    if (point.shape_pointer)
        for (int32_t axis = 0; axis < point.rank; ++axis) {
            text.put('$');
            text.integer(point.shape_pointer[axis].Integer.number);
        }
    text.put(']');
}

void appendcompact(CompactText& text, const pointer& point, int func) {
    checkstackroom();  // nested values and definitions recurse: 806 before the C stack runs out
    textpoint();
    if (text.key && point.rank >= 0) appendkeyshape(text, point);
    if (point.type_details & ISEMPTY) {
        text.put('.');
        if (text.key) text.integer(static_cast<int32_t>(point.type_details & HAS));  // the kind of its fill
        return;
    }
    const char* name = codename(point);
    switch (point.rank) {
    case LOCAL_VARIABLE:
        text.put('l');
        text.integer(localtextnumber(point));
        return;
    case LOCAL_ADDRESS:
        text.put("@l");
        text.integer(localtextnumber(point));
        return;
    case ADDRESS:
    case LABEL:
        text.put('@');
        text.put(name);
        text.put(' ');
        return;
    case VARIABLE:
        text.put(namekindprefix(point.element.adverb));
        text.put(name);
        text.put(' ');
        return;
    case UNUSED:
        text.put('X');
        return;
    case INVALID:
        text.put('Y');
        return;
    case OPERATOR:
        appendoperator(text, point);
        return;
    case FUNCTION:
        appendfunction(text, point, func);
        return;
    default:
        if (point.rank < 0)
            text.put("??? ");
        else
            appendvalue(text, point, func);
        return;
    }
}

// Frees a buffer that a jump abandons.
struct BufferGuard {
    char** buffer;
    ~BufferGuard() {
        if (*buffer) freeblock(*buffer);
    }
};

// The text of a value appended at pos, the compact one or a key.
size_t appendtext(pointer point, int func, char** strspace, size_t* all, size_t pos, bool key) {
    CompactText text{strspace, all, pos, key};
    text.reserve(0);
    (*strspace)[pos] = '\0';
    appendcompact(text, point, func);
    return text.pos;
}

}  // namespace

size_t TOAddr1(pointer point, int func, char** strspace, size_t* all, size_t pos) {
    return appendtext(point, func, strspace, all, pos, false);
}

size_t keytext1(pointer point, int func, char** strspace, size_t* all, size_t pos) {
    return appendtext(point, func, strspace, all, pos, true);
}

char* TOAddr(pointer point, int func) {
    // A first guess only: the buffer grows as the text needs. A large value
    // does not get a huge buffer up front.
    size_t all = static_cast<size_t>(point.elements) * 136;
    if (all < 64) all = 64;
    if (all > 65536) all = 65536;
    char* buffer = static_cast<char*>(getblock(all));
    BufferGuard guard{&buffer};
    const size_t length = TOAddr1(point, func, &buffer, &all, 0);
    char* finished = static_cast<char*>(resizeblock(buffer, length + 1));
    buffer = nullptr;  // handed out
    return finished;
}
