// numbers.cpp: number literals and named constants.
//
// A literal is matched as a whole before anything is converted: the forms
// are tried on the look-ahead, the longest wins, and only then are its
// components cut out of the text, their high minus (0xAF) turned into '-'
// and converted by the standard decimal conversion.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/compilation.h"
#include "frontend/vocabulary.h"
#include "report/exception.h"
#include "storage/references.h"

namespace scanner {

/*
 * The writers of scalar constants.
 */

data* constant(pointer* cell, uint32_t type) {
    data* element = static_cast<data*>(getblockraw(sizeof(data)));
    std::memset(element, 0, sizeof(data));
    element->head.type = type;
    element->head.subtype = _NUMBER_;
    markplain(element, type != OCTONION);  // a number without a name owns nothing
    *cell = pointer{};
    cell->rank = SCALAR;
    cell->elements = 1;
    cell->data_pointer = element;
    return element;
}

data* named_constant(pointer* cell, uint32_t type, uint16_t subtype, uint16_t subdetail,
                     const char* name) {
    data* element = constant(cell, type);
    char* copy;
    try {
        copy = stringdup(name);
    } catch (const ErrorJump&) {  // the cell is not placed yet: nothing else gives its block back
        releaseblock(element);
        *cell = pointer{};
        throw;
    }
    element->head.subtype = subtype;
    element->head.subdetail = subdetail;
    element->Integer.name_pointer = copy;
    markplain(element, !ownsname(element));
    return element;
}

namespace {

constexpr double PI = 3.141592653589793;

bool signbyte(int byte) { return byte == '-' || byte == 0xAF; }

size_t matchtext(compilation& c, size_t offset, const char* text) {
    size_t length = 0;
    while (text[length] && peek(c, offset + length) == static_cast<unsigned char>(text[length])) ++length;
    return text[length] ? 0 : length;
}

// One component: an optional sign and digits with an optional fraction, a
// fraction alone, or an infinity, then an optional exponent; or a NaN without
// sign. integral tells whether it has the form of an integer literal (no
// fraction, no infinity, no negative exponent).
size_t numbercomponent(compilation& c, size_t offset, bool& integral) {
    if (size_t length = matchtext(c, offset, "NaN")) return integral = false, length;
    if (size_t length = matchtext(c, offset, "nan")) return integral = false, length;
    size_t at = offset + (signbyte(peek(c, offset)) ? 1 : 0);
    integral = true;
    if (size_t digits = countdigits(c, at)) {
        at += digits;
        if (peek(c, at) == '.' && digitbyte(peek(c, at + 1))) {
            at += 1 + countdigits(c, at + 1);
            integral = false;
        }
    } else if (peek(c, at) == '.' && digitbyte(peek(c, at + 1))) {
        at += 1 + countdigits(c, at + 1);
        integral = false;
    } else if (size_t length = std::max({matchtext(c, at, "Infinity"), matchtext(c, at, "Inf"),
                                         matchtext(c, at, "inf")})) {
        at += length;
        integral = false;
    } else {
        return 0;
    }
    int exponent = peek(c, at);
    if (exponent == 'E' || exponent == 'e') {
        size_t digitsat = at + 1;
        int sign = peek(c, digitsat);
        bool negative = signbyte(sign);
        if (negative || sign == '+') ++digitsat;
        if (size_t digits = countdigits(c, digitsat)) {
            at = digitsat + digits;
            if (negative) integral = false;
        }
    }
    return at - offset;
}

// A first component, of length first (0: none), and then, in the order of
// separators and each at most once, a separator letter with its component.
// Returns the length; the parts found are recorded in match.
size_t hypercomplex(compilation& c, size_t offset, size_t first, const char* separators, number& match) {
    if (!first) return 0;
    match.start[0] = offset;
    match.size[0] = first;
    size_t at = offset + first;
    bool integral;
    for (int part = 1; separators[part - 1]; ++part) {
        match.size[part] = 0;
        int byte = peek(c, at);
        if (byte < separators[0] || byte > 'v') {  // no separator follows
            for (int rest = part + 1; separators[rest - 1]; ++rest) match.size[rest] = 0;
            break;
        }
        if (byte != static_cast<unsigned char>(separators[part - 1])) continue;
        if (size_t size = numbercomponent(c, at + 1, integral)) {
            match.start[part] = at + 1;
            match.size[part] = size;
            at += 1 + size;
        }
    }
    return at - offset;
}

size_t countbits(compilation& c, size_t offset) {
    size_t count = 0;
    for (int byte = peek(c, offset); byte == '0' || byte == '1' || byte == '|'; byte = peek(c, offset + count))
        ++count;
    return count;
}

// The value of binary digits ('|' counts as 0) after leading zeros, of which
// at most limit are used; warning is reported when more remain.
uint32_t binaryvalue(const std::string& bits, size_t limit, int warning) {
    size_t first = bits.find_first_not_of('0');
    std::string significant = first == std::string::npos ? std::string() : bits.substr(first);
    if (significant.size() > limit) {
        exception(warning, nullptr, nullptr);
        significant.resize(limit);
    }
    uint32_t value = 0;
    for (char digit : significant) value = value * 2 + (digit == '1' ? 1 : 0);
    return value;
}

// The value of an integer literal of length bytes, as written (its sign may
// be the byte 0xAF): short runs of digits directly (exact, as the decimal
// conversion gives them), the rest by the conversion.
double integervalue(const char* text, size_t length) {
    size_t at = signbyte(static_cast<unsigned char>(text[0])) ? 1 : 0;
    if (length - at <= 9) {
        int32_t value = 0;
        size_t i = at;
        for (; i < length && digitbyte(text[i]); ++i) value = value * 10 + (text[i] - '0');
        if (i == length) return at ? -static_cast<double>(value) : value;
    }
    std::string converted(text, length);
    fixsign(converted);
    return std::strtod(converted.c_str(), nullptr);
}

double convert(const std::string& text, const number& match, int part) {
    if (!match.size[part]) return 0.0;
    return std::strtod(text.substr(match.start[part], match.size[part]).c_str(), nullptr);
}

// The element cell of a literal: appended to the vector being built, or in a
// new scalar cell of the area (placed by the caller with finish).
data* element(compilation& c, pointer* vector, pointer*& cell, uint32_t has, uint32_t type,
              uint16_t subtype, uint16_t subdetail) {
    if (vector) return named_vector_constant(vector, has, type, subtype, subdetail, nullptr);
    cell = newcell(c);
    data* made = constant(cell, type);
    made->head.subtype = subtype;
    made->head.subdetail = subdetail;
    if (ownsname(made)) markplain(made, false);
    cell->type_details = ISSCALAR | has;
    return made;
}

struct namedconstant {
    const char* spelling;
    uint32_t type;
    uint16_t subtype;
    double value;
    bool toplevelonly;  // not accepted inside vector constants
};

const namedconstant constants[] = {
    {"#PI", REAL, _NUMBER_, 3.141592653589793, false},
    {"#pi", REAL, _NUMBER_, 3.141592653589793, false},
    {"#2PI", REAL, _NUMBER_, 6.283185307179586, false},
    {"#2pi", REAL, _NUMBER_, 6.283185307179586, false},
    {"#PI_2", REAL, _NUMBER_, 1.5707963267948966, false},
    {"#pi_2", REAL, _NUMBER_, 1.5707963267948966, false},
    {"#PI_4", REAL, _NUMBER_, 0.7853981633974483, false},
    {"#pi_4", REAL, _NUMBER_, 0.7853981633974483, false},
    {"#1_PI", REAL, _NUMBER_, 0.3183098861837907, false},
    {"#1_pi", REAL, _NUMBER_, 0.3183098861837907, false},
    {"#2_PI", REAL, _NUMBER_, 0.6366197723675814, false},
    {"#2_pi", REAL, _NUMBER_, 0.6366197723675814, false},
    {"#2_SQRTPI", REAL, _NUMBER_, 1.1283791670955126, false},
    {"#2_SQRTpi", REAL, _NUMBER_, 1.1283791670955126, false},
    {"#SQRT2", REAL, _NUMBER_, 1.4142135623730951, false},
    {"#SQRT3", REAL, _NUMBER_, std::sqrt(3.0), false},
    {"#SQRT1_2", REAL, _NUMBER_, 0.7071067811865476, false},
    {"#1_SQRT2", REAL, _NUMBER_, 0.7071067811865476, true},
    {"#E", REAL, _NUMBER_, 2.718281828459045, false},
    {"#e", REAL, _NUMBER_, 2.718281828459045, false},
    {"#NAPIER", REAL, _NUMBER_, 2.718281828459045, false},
    {"#EULER", REAL, _NUMBER_, 2.718281828459045, false},
    {"#LOG2E", REAL, _NUMBER_, 1.4426950408889634, false},
    {"#LOG2e", REAL, _NUMBER_, 1.4426950408889634, false},
    {"#LOG10E", REAL, _NUMBER_, 0.4342944819032518, false},
    {"#LOG10e", REAL, _NUMBER_, 0.4342944819032518, false},
    {"#LN2", REAL, _NUMBER_, 0.6931471805599453, false},
    {"#LOGE2", REAL, _NUMBER_, 0.6931471805599453, true},
    {"#LOGe2", REAL, _NUMBER_, 0.6931471805599453, true},
    {"#LN10", REAL, _NUMBER_, 2.302585092994046, false},
    {"#LOGE10", REAL, _NUMBER_, 2.302585092994046, true},
    {"#LOGe10", REAL, _NUMBER_, 2.302585092994046, true},
    {"#ATANH", INTEGER, _OPERATION_, _ATANH, false},
    {"#ACOSH", INTEGER, _OPERATION_, _ACOSH, false},
    {"#ASINH", INTEGER, _OPERATION_, _ASINH, false},
    {"#SQRTX2m1", INTEGER, _OPERATION_, _SQRTX2m1, false},
    {"#ATAN", INTEGER, _OPERATION_, _ATAN, false},
    {"#ACOS", INTEGER, _OPERATION_, _ACOS, false},
    {"#ASIN", INTEGER, _OPERATION_, _ASIN, false},
    {"#SQRT1mX2", INTEGER, _OPERATION_, _SQRT1mX2, false},
    {"#END", INTEGER, _OPERATION_, _SQRT1mX2, true},
    {"#SIN", INTEGER, _OPERATION_, _SIN, false},
    {"#COS", INTEGER, _OPERATION_, _COS, false},
    {"#TAN", INTEGER, _OPERATION_, _TAN, false},
    {"#SQRTX2p1", INTEGER, _OPERATION_, _SQRTX2p1, false},
    {"#SINH", INTEGER, _OPERATION_, _SINH, false},
    {"#COSH", INTEGER, _OPERATION_, _COSH, false},
    {"#TANH", INTEGER, _OPERATION_, _TANH, false},
    {"F", INTEGER, _BOOLEAN_, 0, false},
    {"#F", INTEGER, _BOOLEAN_, 0, false},
    {"#FALSE", INTEGER, _BOOLEAN_, 0, false},
    {"T", INTEGER, _BOOLEAN_, 1, false},
    {"#T", INTEGER, _BOOLEAN_, 1, false},
    {"#TRUE", INTEGER, _BOOLEAN_, 1, false},
};

}  // namespace

/*
 * Number literals, in the order the scanner prefers them at equal length:
 * binary number, binary character, integer, real, the cartesian forms, the
 * polar forms. The same forms stand inside vector constants, where a binary
 * number is always an integer (compilenumber).
 */

size_t matchbinarycharacter(compilation& c) {
    if (peek(c, 0) != '`' || peek(c, 1) != '0' || peek(c, 2) != '#') return 0;
    size_t bits = countbits(c, 3);
    return bits && peek(c, 3 + bits) == '`' ? bits + 4 : 0;
}

size_t matchnumber(compilation& c, number& best) {
    best.form = literal::none;
    best.length = 0;
    int lead = peek(c, 0);
    if (!literalstart(lead)) return 0;
    // Digits followed by none of the bytes that continue a longer form
    // (a fraction, an exponent, a binary mark, a separator) are an integer.
    if (digitbyte(lead)) {
        size_t digits = countdigits(c, 0);
        if (!continuesdigits(peek(c, digits))) {
            best.form = literal::integer;
            best.length = digits;
            return digits;
        }
    }
    auto consider = [&](literal form, size_t length, const number& parts) {
        if (length > best.length) {
            best = parts;
            best.form = form;
            best.length = length;
        }
    };
    number none;

    if (peek(c, 0) == '0' && peek(c, 1) == '#')
        if (size_t bits = countbits(c, 2)) consider(literal::binarynumber, bits + 2, none);
    if (size_t length = matchbinarycharacter(c)) consider(literal::binarycharacter, length, none);

    // The plain form's component is also the first component of the
    // cartesian and polar forms written without a prefix.
    bool integral;
    size_t plainlength = numbercomponent(c, 0, integral);
    if (plainlength) {
        number plain;
        plain.start[0] = 0;
        plain.size[0] = plainlength;
        consider(integral ? literal::integer : literal::real, plainlength, plain);
    }
    auto first = [&](size_t at) { return at == 0 ? plainlength : numbercomponent(c, at, integral); };

    number cartesian;
    size_t at = 0;
    if (peek(c, at) == '#') cartesian.hash = true, ++at;
    if (peek(c, at) == 'r') cartesian.r = true, ++at;
    if (size_t length = hypercomplex(c, at, first(at), "ijklmno", cartesian)) {
        bool i = cartesian.size[1], jk = cartesian.size[2] || cartesian.size[3];
        bool lmno = cartesian.size[4] || cartesian.size[5] || cartesian.size[6] || cartesian.size[7];
        literal form = lmno ? literal::octonion : jk ? literal::quaternion : i ? literal::complex : literal::none;
        if (form != literal::none) consider(form, at + length, cartesian);
    }

    number polar;
    at = 0;
    if (peek(c, at) == 'd') polar.degrees = true, ++at;
    if (peek(c, at) == 'r') polar.r = true, ++at;
    if (size_t length = hypercomplex(c, at, first(at), "pqrstuv", polar)) {
        bool p = polar.size[1], qr = polar.size[2] || polar.size[3];
        bool stuv = polar.size[4] || polar.size[5] || polar.size[6] || polar.size[7];
        literal form = stuv ? literal::polaroctonion
                       : qr ? literal::polarquaternion
                       : p  ? literal::polarcomplex
                            : literal::none;
        if (form != literal::none) consider(form, at + length, polar);
    }
    return best.length;
}

// An integer literal of a shape: optional sign, digits, and optionally an
// exponent with an optional plus.
bool matchinteger(compilation& c, size_t offset, size_t* length) {
    size_t at = offset + (signbyte(peek(c, offset)) ? 1 : 0);
    size_t digits = countdigits(c, at);
    if (!digits) return false;
    at += digits;
    int exponent = peek(c, at);
    if (exponent == 'E' || exponent == 'e') {
        size_t digitsat = at + 1 + (peek(c, at + 1) == '+' ? 1 : 0);
        if (size_t more = countdigits(c, digitsat)) at = digitsat + more;
    }
    *length = at - offset;
    return true;
}

// The shared cell of a value, made at its first use.
data* makesharedinteger(int32_t value) {
    sharedinteger& made = sharedintegers[value - SHAREDLOW];
    made.count = -1;
    made.mark = PLAINBLOCK;
    std::memset(&made.cell, 0, sizeof made.cell);
    made.cell.head.type = INTEGER;
    made.cell.head.subtype = _NUMBER_;
    made.cell.Integer.number = value;
    return &made.cell;
}

// A scalar integer literal of a value that has no shared cell: a fresh block.
void compileintegerblock(compilation& c, size_t length, int32_t value) {
    advance(c, length);
    pointer* cell = nullptr;
    element(c, nullptr, cell, HASINTEGER, INTEGER, _NUMBER_, 0)->Integer.number = value;
    finish(c, cell);
}

// An integer literal of length bytes at the scanner's position, the
// commonest literal: read from the look-ahead as it stands, without a copy
// of its text (no rule reads the text of an integer after it).
void compileinteger(compilation& c, size_t length, pointer* vector) {
    const double value = integervalue(c.look.data() + c.head, length);
    if (!vector && std::fabs(value) <= MAXLONG) return compileintegervalue(c, length, static_cast<int32_t>(value));
    advance(c, length);
    pointer* cell = nullptr;
    if (std::fabs(value) <= MAXLONG) {
        element(c, vector, cell, HASINTEGER, INTEGER, _NUMBER_, 0)->Integer.number = static_cast<int32_t>(value);
    } else {
        element(c, vector, cell, HASREAL, REAL, _NUMBER_, 0)->Real.number = value;
    }
    if (cell) finish(c, cell);
}

void compilenumber(compilation& c, const number& match, pointer* vector) {
    if (match.form == literal::integer) return compileinteger(c, match.length, vector);
    consume(c, match.length);
    std::string& text = c.word;
    fixsign(text);
    pointer* cell = nullptr;
    switch (match.form) {
    case literal::none:
    case literal::integer:
        return;
    case literal::real:
        element(c, vector, cell, HASREAL, REAL, _NUMBER_, 0)->Real.number = std::strtod(text.c_str(), nullptr);
        break;
    case literal::binarynumber: {
        std::string bits = text.substr(2);
        uint32_t value = binaryvalue(bits, 32, 809);
        if (vector) {
            element(c, vector, cell, HASINTEGER, INTEGER, _BINARY_, 0)->Integer.number = static_cast<int32_t>(value);
        } else if (bits.size() <= 8) {
            element(c, vector, cell, HASASCII, ASCII, _BINARY_, 0)->Ascii.character = static_cast<unsigned char>(value);
        } else {
            element(c, vector, cell, HASINTEGER, INTEGER, _BINARY_, 0)->Integer.number = static_cast<int32_t>(value);
        }
        break;
    }
    case literal::binarycharacter: {
        uint32_t value = binaryvalue(text.substr(3, text.size() - 4), 8, 810);
        element(c, vector, cell, HASASCII, ASCII, _BINARY_, 0)->Ascii.character = static_cast<unsigned char>(value);
        break;
    }
    case literal::complex:
    case literal::quaternion:
    case literal::octonion:
    case literal::polarcomplex:
    case literal::polarquaternion:
    case literal::polaroctonion: {
        bool polar = match.form >= literal::polarcomplex;
        uint16_t subtype = polar ? _POLAR_ : match.hash ? _NUMBER_ : _CARTESIAN_;
        uint16_t subdetail = (match.r ? _r_ : 0) | (match.degrees ? _DEG_ : 0);
        double parts[8];
        for (int part = 0; part < 8; ++part) {
            parts[part] = convert(text, match, part);
            if (part > 0 && match.degrees) parts[part] = parts[part] / 180.0 * PI;
        }
        if (match.form == literal::complex || match.form == literal::polarcomplex) {
            element(c, vector, cell, HASCOMPLEX, COMPLEX, subtype, subdetail)->Complex.number = {parts[0], parts[1]};
        } else if (match.form == literal::quaternion || match.form == literal::polarquaternion) {
            element(c, vector, cell, HASQUATERNION, QUATERNION, subtype, subdetail)->Quaternion.number =
                {parts[0], parts[1], parts[2], parts[3]};
        } else {
            octonion* value = static_cast<octonion*>(getblock(sizeof(octonion)));
            *value = {parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6], parts[7]};
            try {  // the vector may need a larger block first
                element(c, vector, cell, HASOCTONION, OCTONION, subtype, subdetail)->Subarray.pointer = value;
            } catch (const ErrorJump&) {
                releaseblock(value);
                throw;
            }
        }
        break;
    }
    }
    if (cell) finish(c, cell);
}

/*
 * Named constants: each spelling followed by a delimiter that is not NUL,
 * or by the end of input; the match length counts the delimiter.
 */

size_t matchnamedconstant(compilation& c, bool invector, int* which) {
    int first = peek(c, 0);
    if (!namedconstantstart(first)) return 0;
    for (size_t i = 0; i < sizeof constants / sizeof constants[0]; ++i) {
        if (invector && constants[i].toplevelonly) continue;
        size_t length = matchtext(c, 0, constants[i].spelling);
        if (!length) continue;
        int delimiter = peek(c, length);
        if (delimiter != ENDOFINPUT && (delimiter == 0 || !isdelimiter(delimiter))) continue;
        *which = static_cast<int>(i);
        return length + 1;
    }
    return 0;
}

void compilenamedconstant(compilation& c, int which, size_t length, pointer* vector) {
    consume(c, length);
    const namedconstant& named = constants[which];
    uint32_t has = named.type == REAL ? HASREAL : HASINTEGER;
    data* made;
    pointer* cell = nullptr;
    if (vector) {
        made = named_vector_constant(vector, has, named.type, named.subtype, NAMED, c.word.c_str());
    } else {
        cell = newcell(c);
        made = named_constant(cell, named.type, named.subtype, NAMED, c.word.c_str());
        cell->type_details = ISSCALAR | has;
    }
    if (named.type == REAL)
        made->Real.number = named.value;
    else
        made->Integer.number = static_cast<int32_t>(named.value);
    if (cell) finish(c, cell);
}

}  // namespace scanner
