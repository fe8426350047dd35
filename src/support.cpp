// support.cpp: the printer of values and code.
//
// One entry, disass, for every descriptor: the code cells (names, addresses,
// labels, locals, instructions, functions) and the values (rank 0 and up). See
// support.h for the three modes and what the printer may change.
#include "support.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "MAXLONG.h"
#include "exception.h"
#include "tokens.h"

namespace {

// ---------------------------------------------------------------------------
// Small pieces shared by the code cells and the values.

void indent(FILE* stream, int times) {
    for (int i = 0; i < times; ++i) std::fputs("   ", stream);
}

const char* orempty(const void* text) { return text ? static_cast<const char*>(text) : ""; }

// The name of a token; an out-of-range number (a broken cell) has none.
const char* tokenname(unsigned token) { return token < NUMBER_OF_TOKENS ? Instructions[token] : ""; }

// A long display appears progressively, and a user interrupt that arrived
// meanwhile is raised here, at a point where nothing is half-written.
void flushpoint(FILE* stream) {
    std::fflush(stream);
    pollinterrupt();
}

// A cell of a code block or of a nested-value block holds a whole descriptor.
pointer descriptorin(const void* cell) {
    pointer point;
    std::memcpy(&point, cell, sizeof point);
    return point;
}

void writebits(FILE* stream, uint32_t value, int count) {
    for (int bit = count - 1; bit >= 0; --bit) std::fputc((value >> bit) & 1 ? '1' : '0', stream);
}

// The name a NAMED cell owns, or none. Only for the cells that have the name
// slot: a quaternion fills its cell with numbers.
const char* cellname(const data& cell) {
    return (cell.head.subdetail & NAMED) ? cell.Integer.name_pointer : nullptr;
}

// ---------------------------------------------------------------------------
// Code cells.

// The prefix of a VARIABLE cell by its name kind.
const char* namekindprefix(uint16_t kind) {
    switch (kind) {
    case SAIG: return " _";
    case SAIL: return " $";
    case SLIL: return " .";
    default: return "";
    }
}

// The 1-based number of a numbered local (its data cell holds the number - 1).
long localnumber(const pointer& cell) {
    return cell.data_pointer ? static_cast<long>(cell.data_pointer->Integer.number) + 1 : 0;
}

void writeoperator(FILE* stream, const pointer& cell, int func, bool sourcelike) {
    const unsigned verb = cell.element.operator_.verb;
    const unsigned adverb = cell.element.operator_.adverb;
    const char* source = cell.shape_pointer ? reinterpret_cast<const char*>(cell.shape_pointer) : nullptr;
    const char* text = source ? source : tokenname(verb);

    switch (verb) {
    case CHECK:
    case JUMP:
        // Source-like, the text that follows starts a new, indented line.
        if (sourcelike) {
            std::fprintf(stream, " %s\n", text);
            indent(stream, func);
        } else {
            std::fprintf(stream, " . OPERATOR:\t%s", text);
        }
        return;
    case NOOP:
        if (cell.data_pointer) {  // a label: its name in the data field
            const char* label = reinterpret_cast<const char*>(cell.data_pointer);
            if (sourcelike) {
                std::fputs("\n ", stream);
                indent(stream, func - 1);
                std::fprintf(stream, " %s", label);
            } else {
                std::fprintf(stream, " . LOCAL LABEL:\t%s", label);
            }
            return;
        }
        if (source) {  // a comment
            std::fprintf(stream, sourcelike ? " %s\n" : " . COMMENT:\t%s\n", source);
            return;
        }
        break;
    case IF_YES:
    case IF_NO:
        if (adverb == 0xFFFB) break;  // the modifier of a function definition
        // A conditional operation: its own verb in adverb, its own modifier in elements.
        if (sourcelike) {
            if (source) {
                std::fprintf(stream, " %s", source);
            } else {
                if (cell.elements) std::fprintf(stream, " %s", tokenname(cell.elements));
                std::fprintf(stream, " %s", tokenname(adverb));
            }
            return;
        }
        if (cell.elements)
            std::fprintf(stream, " . OPERATOR:\t%s %s", tokenname(cell.elements), tokenname(adverb));
        else
            std::fprintf(stream, " . OPERATOR:\t%s", tokenname(adverb));
        break;
    case OUTERPRODUCT:
    case SCAN:
    case SCANAXIS:
    case SCANLASTAXIS:
    case REDUCE:
    case REDUCEAXIS:
    case REDUCELASTAXIS:
    case REDUCENWISE:
    case REDUCENWISEAXIS:
    case REDUCENWISELASTAXIS:
        if (!sourcelike) std::fprintf(stream, " . OPERATOR:\t%s", tokenname(adverb));
        break;
    default:
        break;
    }
    if (sourcelike)
        std::fprintf(stream, " %s", text);
    else
        std::fprintf(stream, " . OPERATOR:\t%s", tokenname(verb));
}

// A function value or header cell: the header, then the body in structured
// form one level deeper. The walk stops at the END cell, and never goes past
// cell `elements`: that is the END cell of a function value and the
// FUNCTIONEND cell of a header copy.
void writefunction(FILE* stream, const pointer& function, int func) {
    std::fputc('\n', stream);
    indent(stream, func);
    const int arguments = function.element.function.arguments;
    const unsigned locals = function.element.function.locals;
    if (arguments < 0) {
        std::fprintf(stream, " %s", function.shape_pointer ? reinterpret_cast<const char*>(function.shape_pointer) : ":");
    } else {
        if (locals) std::fprintf(stream, " VARS %u", locals);
        switch (arguments) {
        case 0: std::fputs(" NILADIC", stream); break;
        case 1: std::fputs(" MONADIC", stream); break;
        case 2: std::fputs(" DYADIC", stream); break;
        case 3: std::fputs(" TRIADIC", stream); break;
        default: std::fprintf(stream, " ARGS %d", arguments); break;
        }
        std::fputc('\n', stream);
        indent(stream, func + 1);
    }
    if (function.data_pointer) {
        for (uint32_t i = 1; i <= function.elements; ++i) {
            const pointer cell = descriptorin(&function.data_pointer[i]);
            if (cell.type_details == END) break;
            disass(stream, "", cell, func + 1, 1);
        }
    }
    if (function.type_details & ISOPERATOR) std::fputs(" OPERATOR", stream);
    std::fputc('\n', stream);
    indent(stream, func);
}

void writecodecell(FILE* stream, const pointer& cell, int func, bool sourcelike) {
    const char* name = orempty(cell.shape_pointer);
    switch (cell.rank) {
    case LOCAL_VARIABLE:
        std::fprintf(stream, sourcelike ? " L%ld" : " . LOCAL VARIABLE:\tL%ld", localnumber(cell));
        break;
    case LOCAL_ADDRESS:
        std::fprintf(stream, sourcelike ? " @L%ld" : " . LOCAL ADDRESS:\tL%ld", localnumber(cell));
        break;
    case ADDRESS:
        if (sourcelike) {
            std::fprintf(stream, " @%s", name);
        } else {
            std::fputs(cell.type_details & ISOPERATOR ? " . OPERATOR" : " .", stream);
            std::fprintf(stream, " ADDRESS:\t%s", name);
        }
        break;
    case VARIABLE:
        if (sourcelike) {
            std::fputc('\n', stream);
            indent(stream, func);
        } else {
            indent(stream, func);
            std::fputs(" . VARIABLE:\t", stream);
        }
        std::fputs(namekindprefix(cell.element.adverb), stream);
        std::fputs(name, stream);
        break;
    case LABEL:
        if (sourcelike) {
            std::fputc('\n', stream);
            indent(stream, func);
            std::fprintf(stream, " @%s", name);
        } else {
            indent(stream, func);
            std::fprintf(stream, " . LABEL:\t%s", name);
        }
        break;
    case UNUSED:
        std::fputs(" . Unused name!\n", stream);
        break;
    case INVALID:
        std::fputs(" . Unused symbol!\n", stream);
        break;
    case OPERATOR:
        writeoperator(stream, cell, func, sourcelike);
        break;
    case FUNCTION:
        writefunction(stream, cell, func);
        break;
    default:
        std::fputs(" ???", stream);
        break;
    }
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

bool integral(double x) { return x == std::floor(x); }

// Cell rewrites of the normalisation. The cell is rebuilt from zero, so no
// bytes of the old payload (a quaternion's j part lies where other cells keep
// their name) survive as a name. Type and qualifiers stay; a NAMED cell is
// never rewritten.
void becomeinteger(data& cell, double value) {
    const uint16_t subtype = cell.head.subtype, subdetail = cell.head.subdetail;
    std::memset(&cell, 0, sizeof cell);
    cell.Integer.type = INTEGER;
    cell.Integer.subtype = subtype;
    cell.Integer.subdetail = subdetail;
    cell.Integer.number = static_cast<int32_t>(value);
}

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
    if (integral(real))
        becomeinteger(cell, real);
    else
        becomereal(cell, real);
}

void writeinteger(ElementWriter& w, const data& cell) {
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

void writereal(ElementWriter& w, const data& cell) {
    const double x = cell.Real.number;
    if (const char* name = cellname(cell))
        std::fprintf(w.stream, " %s", name);
    else if (w.scalar && !std::isnan(x) && std::fabs(x) <= MAXLONG && integral(x))
        std::fprintf(w.stream, " %ld", static_cast<long>(x));
    else
        std::fprintf(w.stream, w.realformat(), x);
}

// A hypercomplex number: its parts up to the last one that is not 0, with the
// letters of its form; polar angles in degrees when the cell says so.
void writehypercomplex(ElementWriter& w, const data& cell, const double* parts, int count) {
    FILE* stream = w.stream;
    std::fputc(' ', stream);
    if (w.structured && cell.head.subtype == _NUMBER_) std::fputc('#', stream);
    if (cell.head.subdetail & _r_) std::fputc('r', stream);
    int last = count - 1;
    while (last > 0 && parts[last] == 0) --last;
    const char* format = w.partformat();
    if (cell.head.subtype == _POLAR_) {
        static const char angleletters[] = "pqrstuv";
        const bool degrees = (cell.head.subdetail & _DEG_) && last > 0;
        if (degrees) std::fputc('d', stream);
        std::fprintf(stream, format, parts[0]);
        for (int k = 1; k <= last; ++k) {
            std::fputc(angleletters[k - 1], stream);
            std::fprintf(stream, format, degrees ? parts[k] / 3.141592653589793 * 180.0 : parts[k]);
        }
    } else {
        static const char partletters[] = "ijklmno";
        std::fprintf(stream, format, parts[0]);
        for (int k = 1; k <= last; ++k) {
            std::fputc(partletters[k - 1], stream);
            std::fprintf(stream, format, parts[k]);
        }
    }
}

void writecomplex(ElementWriter& w, data& cell) {
    if (const char* name = cellname(cell)) {
        std::fprintf(w.stream, " %s", name);
        return;
    }
    const complex_number z = cell.Complex.number;
    const double parts[2] = {z.real, z.imaginary};
    writehypercomplex(w, cell, parts, 2);
    if (w.mixed && z.imaginary == 0 && std::fabs(z.real) <= MAXLONG) becomescalarpart(cell, z.real);
}

void writequaternion(ElementWriter& w, data& cell) {
    const quaternion_number q = cell.Quaternion.number;
    const double parts[4] = {q.real, q.i, q.j, q.k};
    writehypercomplex(w, cell, parts, 4);
    if (!w.mixed || q.j != 0 || q.k != 0) return;
    if (q.i != 0)
        becomecomplex(cell, q.real, q.i);
    else if (std::fabs(q.real) <= MAXLONG)
        becomescalarpart(cell, q.real);
}

void writeoctonion(ElementWriter& w, const data& cell) {
    const octonion* o = static_cast<const octonion*>(cell.Subarray.pointer);
    if (!o) {
        std::fputs(" ???", w.stream);
        return;
    }
    const double parts[8] = {o->real, o->i, o->j, o->k, o->l, o->m, o->n, o->o};
    writehypercomplex(w, cell, parts, 8);
}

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
    if (w.structured) {
        disass(w.stream, (nested.type_details & HASASCII) ? " " : "", nested, w.func + 1, 1);
    } else {
        disass(w.stream, " ", nested, w.func + 1, 0);
        std::fputc(' ', w.stream);
    }
}

// One cell of a mixed value, by its own type.
void writeanycell(ElementWriter& w, data& cell) {
    const uint32_t type = cell.head.type;
    if (type == ASCII || type == UNI_CODE) {
        if (w.structured) {
            if (type == UNI_CODE)
                std::fprintf(w.stream, " '%X'", cell.Unicode.character);
            else if (cell.head.subtype == _BINARY_) {
                std::fputs(" 0#", w.stream);
                writebits(w.stream, cell.Ascii.character, 8);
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
        writeinteger(w, cell);
        break;
    case REAL: {
        const double x = cell.Real.number;
        if (w.mixed && !cellname(cell) && !std::isnan(x) && std::fabs(x) < MAXLONG && integral(x)) {
            becomeinteger(cell, x);
            writeinteger(w, cell);
        } else {
            writereal(w, cell);
        }
        break;
    }
    case COMPLEX:
        writecomplex(w, cell);
        break;
    case QUATERNION:
        writequaternion(w, cell);
        break;
    case OCTONION:
        writeoctonion(w, cell);
        break;
    case SUBARRAY:
        writesubarray(w, cell);
        break;
    case HANDLE:  // an open file shows its name
        if (const char* name = cellname(cell)) {
            std::fprintf(w.stream, " %s", name);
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
        if (i) rows.before(w.stream, i);
        if constexpr (Kind == INTEGER)
            writeinteger(w, cells[i]);
        else if constexpr (Kind == REAL)
            writereal(w, cells[i]);
        else
            writeanycell(w, cells[i]);
        if ((i + 1) % 100 == 0) flushpoint(w.stream);
    }
}

// A homogeneous character value: the characters themselves, quoted in the
// structured form.
void writecharacters(FILE* stream, const data* cells, uint32_t count, int structured, RowBreaks& rows) {
    for (uint32_t i = 0; i < count; ++i) {
        if (i) rows.before(stream, i);
        const data& cell = cells[i];
        if (cell.head.type == UNI_CODE) {
            std::fprintf(stream, "%X", cell.Unicode.character);
        } else if (structured && cell.head.subtype == _BINARY_) {
            std::fputs("`0#", stream);
            writebits(stream, cell.Ascii.character, 8);
            std::fputc('`', stream);
        } else {
            std::fputc(cell.Ascii.character, stream);
        }
        if ((i + 1) % 100 == 0) flushpoint(stream);
    }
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

void writevalue(FILE* stream, const pointer& point, int func, int structured) {
    const bool sourcelike = structured || func > 0;
    const uint32_t details = point.type_details;
    data* cells = point.data_pointer;

    if (point.rank == SCALAR && cells && point.elements) {
        if (cells[0].head.subdetail & FIXED) return;  // a selector compiled from a word
        if (cells[0].head.type != QUATERNION && cellname(cells[0])) {
            std::fprintf(stream, " %s", cellname(cells[0]));
            flushpoint(stream);
            return;
        }
    }
    if (!cells) {
        std::fputs(sourcelike ? " #NIL" : " .", stream);
        PrintOut = 0;
        return;
    }

    const bool mixed = details & (COMPLEXED | STRUCTURED);
    RowBreaks rows(point, structured == 0);
    if ((details & HASASCII) && !mixed) {
        if (structured)
            std::fputs(" '", stream);
        else if (func > 0)
            std::fputc(' ', stream);
        writecharacters(stream, cells, point.elements, structured, rows);
        if (structured) std::fputc('\'', stream);
    } else {
        const bool parenthesised = sourcelike && point.element.depth != 0;
        if (parenthesised) std::fputs(" (", stream);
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

}  // namespace

void disass(FILE* stream, const char* what, pointer point, int func, int structured) {
    std::fputs(orempty(what), stream);
    if (point.type_details & ISEMPTY) {
        indent(stream, func);
        std::fputs(".\n", stream);
        PrintOut = 0;
        return;
    }
    if (point.rank < 0) {
        writecodecell(stream, point, func, structured || func > 0);
        flushpoint(stream);
        return;
    }
    writevalue(stream, point, func, structured);
}

void dump(FILE* stream, const char* what, pointer point) {
    PrintOut = 1;
    disass(stream, what, point, 0, 0);
    PrintOut = 0;
}

void dumpstack(FILE* stream, pointer* stack, pointer* sp) {
    if (stack)
        for (pointer* cell = stack; cell <= sp; ++cell) {
            PrintOut = 1;
            disass(stream, "", *cell, 0, 1);
            PrintOut = 0;
            std::fputc('\n', stream);
        }
    std::fputs(".\n", stream);
}
