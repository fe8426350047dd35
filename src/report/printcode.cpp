// printcode.cpp: the code cells in the display form and source-like: names,
// addresses, labels, locals, instructions and functions.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/structures.h"
#include "core/tokens.h"
#include "report/printer.h"
#include "report/printerparts.h"

using printer::descriptorin;
using printer::indent;
using printer::orempty;

namespace {

// The name of a token; an out-of-range number (a broken cell) has none.
const char* tokenname(unsigned token) { return token < NUMBER_OF_TOKENS ? Instructions[token] : ""; }

// The prefix of a VARIABLE cell by its name kind.
const char* namekindprefix(uint16_t kind) {
    switch (kind) {
    case SAIG: return " _";
    case SAIL: return " $";
    case SLIL: return " .";
    default: return "";
    }
}

bool identifierbyte(unsigned char byte, bool first) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte == '_' ||
           (!first && byte >= '0' && byte <= '9');
}

bool isidentifier(const char* name) {
    if (!identifierbyte(static_cast<unsigned char>(name[0]), true)) return false;
    for (const char* byte = name + 1; *byte; ++byte)
        if (!identifierbyte(static_cast<unsigned char>(*byte), false)) return false;
    return true;
}

// Whether "@" and the name read back as an unprefixed address of that name:
// no other form of the address state may claim its start, and no byte of it
// may end a name or be skipped inside one.
bool plainaddressname(const char* name) {
    const unsigned char first = static_cast<unsigned char>(name[0]);
    if (first == 0 || first == '\n' || first == 0x02) return false;
    if ((first == '_' || first == '$' || first == '.' || first == '%') &&
        identifierbyte(static_cast<unsigned char>(name[1]), true))
        return false;
    if (first == '&') {
        const char* digits = name + 1;
        if (*digits == '-' || static_cast<unsigned char>(*digits) == 0xAF) ++digits;
        if (*digits >= '0' && *digits <= '9') return false;
    }
    for (const char* byte = name; *byte; ++byte)
        if (std::strchr("\x03\t\n\r .;\"()|", *byte)) return false;
    return true;
}

// The 1-based number of a numbered local (its data cell holds the number - 1).
long localnumber(const pointer& cell) {
    return cell.data_pointer ? static_cast<long>(cell.data_pointer->Integer.number) + 1 : 0;
}

}  // namespace

void writeaddress(FILE* stream, uint16_t kind, const char* name) {
    const char* prefix = kind == SAIG ? "_" : kind == SAIL ? "$" : kind == SLIL ? "." : "";
    if (*prefix ? isidentifier(name) : plainaddressname(name)) {
        std::fprintf(stream, " @%s%s", prefix, name);
        return;
    }
    // The quoted form drops a leading prefix byte as the prefix it is: a
    // global name that begins with one is quoted as a global address.
    if (!*prefix && (name[0] == '_' || name[0] == '$' || name[0] == '.')) prefix = "_";
    std::fprintf(stream, " @\x02%s%s\x03", prefix, name);
}

namespace {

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
        default: std::fprintf(stream, " ARGS %d FUNCTION", arguments); break;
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

}  // namespace

// Source-like, a numbered local is written as the compiler reads it ("&1");
// a nested display keeps the display's name ("L1").
void printer::writecodecell(FILE* stream, const pointer& cell, int func, int structured) {
    const bool sourcelike = structured || func > 0;
    const char* name = orempty(cell.shape_pointer);
    switch (cell.rank) {
    case LOCAL_VARIABLE:
        std::fprintf(stream, structured ? " &%ld" : sourcelike ? " L%ld" : " . LOCAL VARIABLE:\tL%ld",
                     localnumber(cell));
        break;
    case LOCAL_ADDRESS:
        std::fprintf(stream, structured ? " @&%ld" : sourcelike ? " @L%ld" : " . LOCAL ADDRESS:\tL%ld",
                     localnumber(cell));
        break;
    case ADDRESS:
        if (structured) {
            writeaddress(stream, cell.element.adverb, name);
        } else if (sourcelike) {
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
        // A name private to its level (".x") has no kind of its own.
        std::fputs(structured && cell.element.adverb == 1 ? " ." : namekindprefix(cell.element.adverb), stream);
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

