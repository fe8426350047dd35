// printvalues.cpp: the values (rank 0 and up) in the display form and the
// structured form: row breaks, the element writers by type, strings, the
// suffixes, and the normalisation of the cells of mixed values.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/structures.h"
#include "report/codecells.h"
#include "report/exception.h"
#include "report/printer.h"
#include "report/printerparts.h"

using printer::flushpoint;
using printer::indent;
using printer::writeone;

namespace {

// The `count` low bits of value, the highest first (a binary constant's digits).
void writebits(FILE* stream, uint32_t value, int count) {
    for (int bit = count - 1; bit >= 0; --bit) std::fputc((value >> bit) & 1 ? '1' : '0', stream);
}

// A binary character as the compiler reads it back, in a string and inside a
// vector alike: a backquote, 0#, its eight bits and a backquote.
void writebinarycharacter(FILE* stream, unsigned char character) {
    std::fputs("`0#", stream);
    writebits(stream, character, 8);
    std::fputc('`', stream);
}

// ---------------------------------------------------------------------------
// Row breaks of the display form.
//
// Before element i (i > 0) a newline is written for every axis a whose product
// shape[0] * ... * shape[a] divides i. Each product is a multiple of the one
// before, so the axes that divide i are always a leading run, and only
// products below the element count can divide any i. Equal products (axes of
// length 1) are kept once with a count; the distinct ones at least double each
// time, so 33 of them cover every count below 2^32 and no buffer is needed.
struct RowBreaks {
    uint64_t product[33];
    uint32_t repeats[33];
    int levels = 0;
    uint64_t column = 0;

    RowBreaks(const pointer& point, bool display) {
        if (!display || point.rank < 2 || !point.shape_pointer) return;
        uint64_t running = 1;
        for (int32_t axis = 0; axis < point.rank; ++axis) {
            const uint64_t length = static_cast<uint32_t>(point.shape_pointer[axis].Integer.number);
            if (length == 0) {  // no elements: the shape and the count disagree
                levels = 0;
                return;
            }
            running *= length;
            if (running >= point.elements) break;
            if (levels > 0 && product[levels - 1] == running) {
                ++repeats[levels - 1];
            } else {
                product[levels] = running;
                repeats[levels] = 1;
                ++levels;
            }
        }
    }

    // Called before every element i > 0, in order.
    void before(FILE* stream, uint64_t i) {
        if (levels == 0 || ++column < product[0]) return;
        column = 0;
        uint32_t newlines = repeats[0];
        for (int level = 1; level < levels && i % product[level] == 0; ++level) newlines += repeats[level];
        while (newlines--) std::fputc('\n', stream);
    }
};

// ---------------------------------------------------------------------------
// Elements of a value.

struct ElementWriter {
    FILE* stream;
    int func;
    int structured;
    bool mixed;           // COMPLEXED or STRUCTURED: cells may be normalised
    bool scalar;          // an integral real scalar prints as an integer
    bool inrun = false;   // inside a run of characters (display form)
    const char* realformat() const { return structured ? " %.18lg" : " %.10lg"; }
    const char* partformat() const { return structured ? "%.18lg" : "%.10lg"; }
};

// A negative zero is no whole number here: it stays a real, which keeps its
// sign, and only the display shows it as the integer 0.
bool negativezero(double x) { return x == 0 && std::signbit(x); }
bool wholenumber(double x) { return x == std::floor(x) && !negativezero(x); }

// A real as the compiler reads it back: NaN without the sign that the
// compiler would take for a word of its own (nor has the display one: which
// sign an operation gives a NaN means nothing), and a negative zero with a
// decimal point, since "-0" is the integer 0.
void writerealtext(FILE* stream, const char* format, double x, bool structured) {
    if (std::isnan(x))
        std::fputs("nan", stream);
    else if (structured && x == 0 && std::signbit(x))
        std::fputs("-0.0", stream);
    else
        std::fprintf(stream, format, x);
}

// A REAL cell that stays a real in the structured form: a whole number
// within the range of an integer literal gets a decimal point, since its
// digits alone read back as an INTEGER.
void writerealcelltext(FILE* stream, const char* format, double x, bool structured) {
    if (!structured || !std::isfinite(x) || x != std::floor(x) || std::fabs(x) > MAXLONG) {
        writerealtext(stream, format, x, structured);
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, format, x);
    std::fputs(text, stream);
    if (!std::strpbrk(text, ".eE")) std::fputs(".0", stream);
}

// The text of an angle in degrees that the compiler turns back into exactly
// the stored radians (it divides by 180 first, then multiplies by pi): the
// converted angle, or the nearest double to it that does.
double degreesof(double radians) {
    constexpr double pi = 3.141592653589793;
    const double degrees = radians / pi * 180.0;
    if (!std::isfinite(degrees) || degrees / 180.0 * pi == radians) return degrees;
    double below = degrees, above = degrees;
    for (int step = 0; step < 8; ++step) {
        below = std::nextafter(below, -INFINITY);
        above = std::nextafter(above, INFINITY);
        if (below / 180.0 * pi == radians) return below;
        if (above / 180.0 * pi == radians) return above;
    }
    return degrees;
}

// Cell rewrites of the normalisation (becomeinteger, printer.h, and the two
// below). The cell is rebuilt from zero, so no bytes of the old payload (a
// quaternion's j part lies where other cells keep their name) survive as a
// name. Type and qualifiers stay; a NAMED cell is never rewritten.
void becomereal(data& cell, double value) {
    const uint16_t subtype = cell.head.subtype, subdetail = cell.head.subdetail;
    std::memset(&cell, 0, sizeof cell);
    cell.Real.type = REAL;
    cell.Real.subtype = subtype;
    cell.Real.subdetail = subdetail;
    cell.Real.number = value;
}

void becomecomplex(data& cell, double real, double imaginary) {
    const uint16_t subtype = cell.head.subtype, subdetail = cell.head.subdetail;
    std::memset(&cell, 0, sizeof cell);
    cell.Complex.type = COMPLEX;
    cell.Complex.subtype = subtype;
    cell.Complex.subdetail = subdetail;
    cell.Complex.number = {real, imaginary};
}

// A real part left alone: an INTEGER when integral, else a REAL.
void becomescalarpart(data& cell, double real) {
    if (wholenumber(real))
        becomeinteger(cell, real);
    else
        becomereal(cell, real);
}

void writeintegercell(ElementWriter& w, const data& cell) {
    if (const char* name = cellname(cell)) {
        std::fprintf(w.stream, " %s", name);
    } else if (cell.head.subtype == _BOOLEAN_) {
        std::fputs(cell.Integer.number ? " T" : " F", w.stream);
    } else if (cell.head.subtype == _BINARY_ && w.structured) {
        std::fputs(" 0#", w.stream);
        writebits(w.stream, static_cast<uint32_t>(cell.Integer.number), 32);
    } else {
        std::fprintf(w.stream, " %ld", static_cast<long>(cell.Integer.number));
    }
}

// A real that prints as an integer prints as the integer cell would: a
// boolean as T or F.
void writerealcell(ElementWriter& w, const data& cell) {
    const double x = cell.Real.number;
    if (const char* name = cellname(cell))
        std::fprintf(w.stream, " %s", name);
    else if ((w.scalar && !std::isnan(x) && std::fabs(x) <= MAXLONG && wholenumber(x)) ||
             (!w.structured && (w.scalar || w.mixed) && negativezero(x))) {
        if (cell.head.subtype == _BOOLEAN_)
            std::fputs(x != 0 ? " T" : " F", w.stream);
        else
            std::fprintf(w.stream, " %ld", static_cast<long>(x));
    } else {
        std::fputc(' ', w.stream);
        writerealcelltext(w.stream, w.partformat(), x, w.structured);
    }
}

// A hypercomplex number: its parts up to the last one that is not 0, with the
// letters of its form; polar angles in degrees when the cell says so. The
// structured form writes as many parts as the compiler needs to read the
// kind back (a complex number its second part, a quaternion its third, an
// octonion its fifth), and the "d" of degrees before the "r".
void writehypercomplex(ElementWriter& w, const data& cell, const double* parts, int count) {
    FILE* stream = w.stream;
    const bool polar = cell.head.subtype == _POLAR_;
    int last = count - 1;
    while (last > 0 && parts[last] == 0 && !(w.structured && std::signbit(parts[last]))) --last;
    if (w.structured && last < count / 2) last = count / 2;
    const bool degrees = polar && (cell.head.subdetail & _DEG_) && last > 0;
    std::fputc(' ', stream);
    if (w.structured && cell.head.subtype == _NUMBER_) std::fputc('#', stream);
    if (w.structured && degrees) std::fputc('d', stream);
    if (cell.head.subdetail & _r_) std::fputc('r', stream);
    if (!w.structured && degrees) std::fputc('d', stream);
    const char* format = w.partformat();
    const char* letters = polar ? "pqrstuv" : "ijklmno";
    writerealtext(stream, format, parts[0], w.structured);
    for (int k = 1; k <= last; ++k) {
        std::fputc(letters[k - 1], stream);
        const double part =
            !degrees ? parts[k] : w.structured ? degreesof(parts[k]) : parts[k] / 3.141592653589793 * 180.0;
        writerealtext(stream, format, part, w.structured);
    }
}

void writecomplexcell(ElementWriter& w, data& cell) {
    if (const char* name = cellname(cell)) {
        std::fprintf(w.stream, " %s", name);
        return;
    }
    const complex_number z = cell.Complex.number;
    const double parts[2] = {z.real, z.imaginary};
    writehypercomplex(w, cell, parts, 2);
    if (w.mixed && z.imaginary == 0 && std::fabs(z.real) <= MAXLONG) becomescalarpart(cell, z.real);
}

void writequaternioncell(ElementWriter& w, data& cell) {
    const quaternion_number q = cell.Quaternion.number;
    const double parts[4] = {q.real, q.i, q.j, q.k};
    writehypercomplex(w, cell, parts, 4);
    if (!w.mixed || q.j != 0 || q.k != 0) return;
    if (q.i != 0)
        becomecomplex(cell, q.real, q.i);
    else if (std::fabs(q.real) <= MAXLONG)
        becomescalarpart(cell, q.real);
}

void writeoctonioncell(ElementWriter& w, const data& cell) {
    const octonion* o = static_cast<const octonion*>(cell.Subarray.pointer);
    if (!o) {
        std::fputs(" ???", w.stream);
        return;
    }
    const double parts[8] = {o->real, o->i, o->j, o->k, o->l, o->m, o->n, o->o};
    writehypercomplex(w, cell, parts, 8);
}

// How many levels of nested values the structured form has open around the
// value being written (0 for the outermost value, whose own constant is the
// compiler's first level).
int32_t structurednesting = 0;

void writesubarray(ElementWriter& w, const data& cell) {
    if (const char* name = cellname(cell)) {
        std::fprintf(w.stream, " %s", name);
        return;
    }
    if (!cell.Subarray.pointer) {
        std::fputs(" ???", w.stream);
        return;
    }
    const pointer nested = descriptorin(cell.Subarray.pointer);
    // Code (a function, an address) inside a value has no text that the
    // compiler reads back inside a constant.
    if (w.structured && nested.rank < 0) exceptionjump(994);
    if (w.structured) {
        // The nested value opens one more level of constants than the value
        // it is in; one the compiler would refuse to read back is not written.
        const struct deeper {
            deeper() {
                if (++structurednesting >= DEEPESTNESTING) {
                    --structurednesting;
                    exceptionjump(994);
                }
            }
            ~deeper() { --structurednesting; }
        } level;
        disass(w.stream, (nested.type_details & HASASCII) ? " " : "", nested, w.func + 1, 1);
    } else {
        disass(w.stream, " ", nested, w.func + 1, 0);
        std::fputc(' ', w.stream);
    }
}

void writecellname(FILE* stream, const data& cell, const char* name, bool structured);

// A character by its code ('"', the digits and '"'), in a string or as an
// element of a vector: the form of the characters that neither holds as
// they are.
void writecharactercode(FILE* stream, unsigned char character) { std::fprintf(stream, "\"%u\"", character); }

// One cell of a mixed value, by its own type.
void writeanycell(ElementWriter& w, data& cell) {
    const uint32_t type = cell.head.type;
    if (type == ASCII || type == UNI_CODE) {
        if (w.structured) {
            if (type == UNI_CODE)
                std::fprintf(w.stream, " '%X'", cell.Unicode.character);
            else if (cell.head.subtype == _BINARY_) {
                std::fputc(' ', w.stream);
                writebinarycharacter(w.stream, cell.Ascii.character);
            } else if (cell.Ascii.character == '\n' || cell.Ascii.character == 0) {
                std::fputc(' ', w.stream);
                writecharactercode(w.stream, cell.Ascii.character);
            } else {
                std::fprintf(w.stream, " '%c'", cell.Ascii.character);
            }
        } else {
            if (!w.inrun) std::fputc(' ', w.stream);
            w.inrun = true;
            if (type == UNI_CODE)
                std::fprintf(w.stream, "%X", cell.Unicode.character);
            else
                std::fputc(cell.Ascii.character, w.stream);
        }
        return;
    }
    w.inrun = false;
    switch (type) {
    case INTEGER:
        writeintegercell(w, cell);
        break;
    case REAL: {
        const double x = cell.Real.number;
        if (w.mixed && !cellname(cell) && !std::isnan(x) && std::fabs(x) < MAXLONG && wholenumber(x)) {
            becomeinteger(cell, x);
            writeintegercell(w, cell);
        } else {
            writerealcell(w, cell);
        }
        break;
    }
    case COMPLEX:
        writecomplexcell(w, cell);
        break;
    case QUATERNION:
        writequaternioncell(w, cell);
        break;
    case OCTONION:
        writeoctonioncell(w, cell);
        break;
    case SUBARRAY:
        writesubarray(w, cell);
        break;
    case HANDLE:  // an open file shows its name
        if (const char* name = cellname(cell)) {
            writecellname(w.stream, cell, name, w.structured);
            break;
        }
        [[fallthrough]];
    default:
        std::fputs(" ???", w.stream);
        break;
    }
}

// The element loop, stamped out once per known cell type: a homogeneous value
// of integers or reals writes every cell without asking its type; Kind 0 asks
// each cell.
template <uint32_t Kind>
void writeelements(ElementWriter& w, data* cells, uint32_t count, RowBreaks& rows) {
    for (uint32_t i = 0; i < count; ++i) {
        if (!writeone(w.stream)) return;
        if (i) rows.before(w.stream, i);
        if constexpr (Kind == INTEGER)
            writeintegercell(w, cells[i]);
        else if constexpr (Kind == REAL)
            writerealcell(w, cells[i]);
        else
            writeanycell(w, cells[i]);
        if ((i + 1) % 100 == 0) flushpoint(w.stream);
    }
}

// A homogeneous character value in display form: the characters themselves.
void writecharacters(FILE* stream, const data* cells, uint32_t count, RowBreaks& rows) {
    for (uint32_t i = 0; i < count; ++i) {
        if (!writeone(stream)) return;
        if (i) rows.before(stream, i);
        const data& cell = cells[i];
        if (cell.head.type == UNI_CODE)
            std::fprintf(stream, "%X", cell.Unicode.character);
        else
            std::fputc(cell.Ascii.character, stream);
        if ((i + 1) % 100 == 0) flushpoint(stream);
    }
}

// The structured form of a file handle: its file name as a string, which
// reads back as that text (a bare word would read back as a name without a
// value, and stop the program that holds it).
template <typename Character>
void writestringbody(FILE* stream, uint32_t count, bool nested, Character&& at);

// The depth its maker recorded, in a constant that the compiler would give
// another (compiled, the depth it gives): a double quote, "d", the depth and
// a double quote, first in the constant.
void writedepth(FILE* stream, const pointer& point, int32_t compiled, bool blank) {
    if (point.element.depth == compiled) return;
    std::fprintf(stream, blank ? " \"d%d\"" : "\"d%d\"", int(point.element.depth));
}

// The depth the compiler gives a vector constant: one more than its deepest
// nested value, and 1 without one.
int32_t constantdepth(const pointer& point) {
    int32_t depth = 1;
    if (!(point.type_details & STRUCTURED) || !point.data_pointer) return depth;
    for (uint32_t i = 0; i < point.elements; ++i) {
        const data& cell = point.data_pointer[i];
        if (cell.head.type != SUBARRAY || cellname(cell) || !cell.Subarray.pointer) continue;
        const int32_t nested = descriptorin(cell.Subarray.pointer).element.depth + 1;
        if (nested > depth) depth = nested;
    }
    return depth;
}

void writefilename(FILE* stream, const char* name) {
    std::fputs(" '", stream);
    writestringbody(stream, static_cast<uint32_t>(std::strlen(name)), false,
                    [&](uint32_t i, unsigned& character, bool& binary, bool& unicode) {
                        character = static_cast<unsigned char>(name[i]);
                        binary = unicode = false;
                    });
    std::fputc('\'', stream);
}

// The name a named cell shows: a file handle's, in the structured form, as
// its string.
void writecellname(FILE* stream, const data& cell, const char* name, bool structured) {
    if (structured && cell.head.type == HANDLE)
        writefilename(stream, name);
    else
        std::fprintf(stream, " %s", name);
}

// The characters of a string in structured form, between its quotes: a
// quote doubled; by its code a NUL and a '"', which a string does not hold as
// they are, and a backquote that would begin the spelling of a binary
// character. Inside a vector (nested), a quote among the first two
// characters is written by its code as well: there the opening quote, a
// character and a quote are one character of the vector, and four quotes
// the quote character. A binary character keeps its own form.
template <typename Character>
void writestringbody(FILE* stream, uint32_t count, bool nested, Character&& at) {
    for (uint32_t i = 0; i < count; ++i) {
        if (!writeone(stream)) break;
        unsigned character;
        bool binary, unicode;
        at(i, character, binary, unicode);
        if (unicode) {
            std::fprintf(stream, "%X", character);
        } else if (binary) {
            writebinarycharacter(stream, static_cast<unsigned char>(character));
        } else {
            unsigned next = 0, after = 0;
            bool ignored;
            if (character == '`' && i + 2 < count) {
                at(i + 1, next, ignored, ignored);
                at(i + 2, after, ignored, ignored);
            }
            if (character == 0 || character == '"' || (character == '`' && next == '0' && after == '#') ||
                (nested && i < 2 && character == '\''))
                writecharactercode(stream, static_cast<unsigned char>(character));
            else if (character == '\'')
                std::fputs("''", stream);
            else
                std::fputc(static_cast<int>(character), stream);
        }
        if ((i + 1) % 100 == 0) flushpoint(stream);
    }
}

// A homogeneous character value in structured form: a string. A vector of
// one character is a vector of that one character, since a one-character
// string is a scalar.
void writestring(FILE* stream, const pointer& point, bool nested) {
    const data* cells = point.data_pointer;
    const uint32_t count = point.elements;
    if (count == 1 && point.rank > 0) {
        ElementWriter w{stream, 0, 1, false, false};
        std::fputs(" (", stream);
        writedepth(stream, point, 1, true);
        if (writeone(stream)) writeanycell(w, const_cast<data&>(cells[0]));
        std::fputs(" )", stream);
        return;
    }
    std::fputs(" '", stream);
    writedepth(stream, point, point.rank == SCALAR ? 0 : 1, false);
    writestringbody(stream, count, nested, [&](uint32_t i, unsigned& character, bool& binary, bool& unicode) {
        const data& cell = cells[i];
        unicode = cell.head.type == UNI_CODE;
        binary = !unicode && cell.head.subtype == _BINARY_;
        character = unicode ? cell.Unicode.character : cell.Ascii.character;
    });
    std::fputc('\'', stream);
}

// The shape of an array of rank 2 or more, and the condition of a
// conditional cell.
void writesuffixes(FILE* stream, const pointer& point) {
    if (!(point.type_details & ISSCALAR) && point.rank > 1) {
        std::fputs(" [", stream);
        if (point.shape_pointer)
            for (int32_t axis = 0; axis < point.rank; ++axis)
                std::fprintf(stream, " %d", point.shape_pointer[axis].Integer.number);
        std::fputs(" ]", stream);
    }
    if (point.type_details & CONDITIONAL) std::fputs(point.type_details & YES ? " IF_YES" : " IF_NO", stream);
}

// How many times a value encloses code (a function, an address) one level
// in another, as ENCLOSE does, and that code; 0 when it is no such value.
int enclosures(const pointer& point, pointer& code) {
    int levels = 0;
    pointer at = point;
    while (at.rank == VECTOR && at.elements == 1 && (at.type_details & STRUCTURED) &&
           !(at.type_details & CONDITIONAL) && at.shape_pointer && at.shape_pointer[0].Integer.number == 1 &&
           at.data_pointer && at.data_pointer[0].head.type == SUBARRAY && !cellname(at.data_pointer[0]) &&
           at.data_pointer[0].Subarray.pointer) {
        at = descriptorin(at.data_pointer[0].Subarray.pointer);
        ++levels;
        if (at.rank < 0) {
            code = at;
            return levels;
        }
    }
    return 0;
}

// Code enclosed has no constant of its own: the structured form is the code
// and as many ENCLOSEs, which the compiler reads as program cells. True when
// the value was such code.
bool writeenclosedcode(FILE* stream, const pointer& point) {
    pointer code;
    const int levels = enclosures(point, code);
    if (levels == 0) return false;
    disass(stream, "", code, 0, 1);
    for (int i = 0; i < levels; ++i) std::fputs(" ENCLOSE", stream);
    flushpoint(stream);
    return true;
}

}  // namespace

int structuredcells(const pointer& point) {
    pointer code;
    const int levels = enclosures(point, code);
    // An address whose name holds the byte 3 is its name's text and AT.
    const int own = point.rank == ADDRESS && std::strchr(codename(point), '\x03') ? 2 : 1;
    return (levels ? levels + structuredcells(code) : own) + ((point.type_details & CONDITIONAL) ? 1 : 0);
}

void writetext(FILE* stream, const char* text, size_t length) {
    std::fputs(length == 1 ? " ( " : " '", stream);
    if (length == 1) {
        const unsigned char character = static_cast<unsigned char>(text[0]);
        if (character == '\n' || character == 0)
            writecharactercode(stream, character);
        else
            std::fprintf(stream, "'%c'", character);
        std::fputs(" )", stream);
        return;
    }
    writestringbody(stream, static_cast<uint32_t>(length), false,
                    [&](uint32_t i, unsigned& character, bool& binary, bool& unicode) {
                        character = static_cast<unsigned char>(text[i]);
                        binary = unicode = false;
                    });
    std::fputc('\'', stream);
}

void printer::writevalue(FILE* stream, const pointer& point, int func, int structured) {
    const bool sourcelike = structured || func > 0;
    const uint32_t details = point.type_details;
    data* cells = point.data_pointer;

    if (point.rank == SCALAR && cells && point.elements) {
        // A selector compiled from a word shows nothing; the structured form
        // writes its number.
        if ((cells[0].head.subdetail & FIXED) && !structured) return;
        if (cells[0].head.type != QUATERNION && cellname(cells[0])) {
            writecellname(stream, cells[0], cellname(cells[0]), structured);
            if (sourcelike) writesuffixes(stream, point);
            flushpoint(stream);
            return;
        }
    }
    if (structured && structurednesting == 0 && writeenclosedcode(stream, point)) return;
    if (!cells) {
        std::fputs(sourcelike ? " #NIL" : " .", stream);
        PrintOut = 0;
        return;
    }

    const bool mixed = details & (COMPLEXED | STRUCTURED);
    RowBreaks rows(point, structured == 0);
    if ((details & HASASCII) && !mixed) {
        if (structured) {
            writestring(stream, point, structurednesting > 0);
        } else {
            if (func > 0) std::fputc(' ', stream);
            writecharacters(stream, cells, point.elements, rows);
        }
    } else {
        // An array is parenthesised whatever depth its maker recorded: its
        // elements would read back as separate values.
        const bool parenthesised = sourcelike && (point.element.depth != 0 || (structured && point.rank > 0));
        if (parenthesised) std::fputs(" (", stream);
        if (parenthesised && structured) writedepth(stream, point, constantdepth(point), true);
        ElementWriter w{stream, func, structured, mixed, point.rank == SCALAR};
        const uint32_t kind = (mixed || point.elements == 0) ? 0 : cells[0].head.type;
        if (kind == INTEGER)
            writeelements<INTEGER>(w, cells, point.elements, rows);
        else if (kind == REAL)
            writeelements<REAL>(w, cells, point.elements, rows);
        else
            writeelements<0>(w, cells, point.elements, rows);
        if (parenthesised) std::fputs(" )", stream);
    }
    if (sourcelike) writesuffixes(stream, point);
    flushpoint(stream);
}

// An empty value. The display shows a full stop; the structured form is
// the empty constant of its kind, since a full stop would end the program
// that reads it back.
void printer::writeempty(FILE* stream, const pointer& point, int func, int structured) {
    if (structured && structurednesting == 0 && point.element.depth == 0 && point.rank == VECTOR) {
        std::fputs(" #NIL", stream);  // the empty vector of depth 0, which no constant makes
        if (point.type_details & CONDITIONAL)
            std::fputs(point.type_details & YES ? " IF_YES" : " IF_NO", stream);
    } else if (structured) {
        if (point.type_details & HASASCII) {
            std::fputs(" '", stream);
            writedepth(stream, point, 1, false);
            std::fputc('\'', stream);
        } else {
            std::fputs(" (", stream);
            writedepth(stream, point, 1, false);
            std::fputc(')', stream);
        }
        writesuffixes(stream, point);
    } else {
        indent(stream, func);
        std::fputs(".\n", stream);
    }
}

