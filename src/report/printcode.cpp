// printcode.cpp: the code cells in the display form and source-like: names,
// addresses, labels, locals, instructions and functions.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/structures.h"
#include "core/tokens.h"
#include "report/codecells.h"
#include "report/printer.h"
#include "report/printerparts.h"

using printer::indent;

namespace {

// The cells a body holds before its closing cell: the compiler's area of a
// body less the closing and the end cell.
constexpr uint32_t MOSTBODYCELLS = MAXINSTRUCTIONS - 2;

// The name of a token; an out-of-range number (a broken cell) has none.
const char* tokenname(unsigned token) { return token < NUMBER_OF_TOKENS ? Instructions[token] : ""; }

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

}  // namespace

bool (*isusername)(const char* word) = nullptr;

void writeaddress(FILE* stream, uint16_t kind, const char* name) {
    const char* prefix = namekindprefix(kind);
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

// An instruction cell. The display names its token (" . OPERATOR:\tADD"),
// after the operation that a derived or conditional instruction holds;
// source-like, it is the text the compiler kept, or else the names of its
// tokens. Labels and comments are written as such in both forms.
void writeoperator(FILE* stream, const pointer& cell, int func, bool sourcelike, bool structured) {
    const instructionparts parts = readinstruction(cell);
    const char* text = parts.source ? parts.source : tokenname(parts.verb);
    // A word that is now a name of the user's reads back as that name; "::"
    // keeps it the instruction.
    const char* builtin = structured && isusername && isusername(text) ? " ::" : "";

    switch (parts.form) {
    case instructionform::transfer:
        // Source-like, the text that follows starts a new, indented line.
        if (sourcelike) {
            std::fprintf(stream, "%s %s\n", builtin, text);
            indent(stream, func);
        } else {
            std::fprintf(stream, " . OPERATOR:\t%s", text);
        }
        return;
    case instructionform::label:
        if (sourcelike) {
            std::fputs("\n ", stream);
            indent(stream, func - 1);
            std::fprintf(stream, " %s", parts.datatext);
        } else {
            std::fprintf(stream, " . LOCAL LABEL:\t%s", parts.datatext);
        }
        return;
    case instructionform::comment:
        std::fprintf(stream, sourcelike ? " %s\n" : " . COMMENT:\t%s\n", parts.source);
        return;
    case instructionform::conditional:
        if (sourcelike) {
            if (parts.source) {
                std::fprintf(stream, "%s %s", builtin, parts.source);
            } else {
                if (parts.modifier) std::fprintf(stream, " %s", tokenname(parts.modifier));
                std::fprintf(stream, " %s", tokenname(parts.adverb));
            }
            return;
        }
        if (parts.modifier)
            std::fprintf(stream, " . OPERATOR:\t%s %s", tokenname(parts.modifier), tokenname(parts.adverb));
        else
            std::fprintf(stream, " . OPERATOR:\t%s", tokenname(parts.adverb));
        break;
    case instructionform::derived:
        if (!sourcelike) std::fprintf(stream, " . OPERATOR:\t%s", tokenname(parts.adverb));
        break;
    case instructionform::plain:
        break;
    }
    if (sourcelike)
        std::fprintf(stream, "%s %s", builtin, text);
    else
        std::fprintf(stream, " . OPERATOR:\t%s", tokenname(parts.verb));
}

// A function value or header cell: the header, then the body in structured
// form one level deeper.
void writefunction(FILE* stream, const pointer& function, int func) {
    std::fputc('\n', stream);
    indent(stream, func);
    const int arguments = function.element.function.arguments;
    const unsigned locals = function.element.function.locals;
    if (arguments < 0) {
        std::fprintf(stream, " %s",
                     function.shape_pointer ? reinterpret_cast<const char*>(function.shape_pointer) : ":");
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
    // The compiler's body area holds MOSTBODYCELLS cells and the closing
    // one: a longer body, which ASSEMBLE can make, does not read back.
    uint32_t cells = 0;
    forbodycells(function, [&](const pointer&) { ++cells; });
    if (cells > MOSTBODYCELLS + 1) exceptionjump(994);
    forbodycells(function, [&](const pointer& cell) { disass(stream, "", cell, func + 1, 1); });
    if (function.type_details & ISOPERATOR) std::fputs(" OPERATOR", stream);
    std::fputc('\n', stream);
    indent(stream, func);
}

}  // namespace

namespace {
void writenamecell(FILE* stream, const pointer& cell, const char* name, int func, int structured, bool sourcelike);
}  // namespace

// Source-like, a numbered local is written as the compiler reads it ("&1");
// a nested display keeps the display's name ("L1").
void printer::writecodecell(FILE* stream, const pointer& cell, int func, int structured) {
    const bool sourcelike = structured || func > 0;
    const char* name = codename(cell);
    writenamecell(stream, cell, name, func, structured, sourcelike);
    // The condition a name, an address, a label or a local carries.
    if (sourcelike && cell.rank != OPERATOR && cell.rank != FUNCTION && (cell.type_details & CONDITIONAL))
        std::fputs(cell.type_details & YES ? " IF_YES" : " IF_NO", stream);
}

namespace {

void writenamecell(FILE* stream, const pointer& cell, const char* name, int func, int structured,
                   bool sourcelike) {
    switch (cell.rank) {
    case LOCAL_VARIABLE:
        std::fprintf(stream, structured ? " &%ld" : sourcelike ? " L%ld" : " . LOCAL VARIABLE:\tL%ld",
                     static_cast<long>(localnumber(cell)));
        break;
    case LOCAL_ADDRESS:
        std::fprintf(stream, structured ? " @&%ld" : sourcelike ? " @L%ld" : " . LOCAL ADDRESS:\tL%ld",
                     static_cast<long>(localnumber(cell)));
        break;
    case ADDRESS:
        if (structured && std::strchr(name, '\x03')) {
            // Only AT makes such a name, and only AT makes it again; inside
            // a body no text would.
            if (func > 0) exceptionjump(994);
            writetext(stream, name, std::strlen(name));
            std::fputs(" AT", stream);
        } else if (structured) {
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
        if (structured && cell.element.adverb == 1 && (cell.type_details & ISOPERATOR)) {
            // A name of the user's spelt as a built-in word: quoted, it
            // reads back as the name whatever the words of the moment.
            std::fprintf(stream, " \x02%s\x03", name);
            break;
        }
        // A name private to its level (".x") has no kind of its own.
        if (const char* prefix = structured && cell.element.adverb == 1 ? "." : namekindprefix(cell.element.adverb);
            *prefix)
            std::fprintf(stream, " %s", prefix);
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
        writeoperator(stream, cell, func, sourcelike, structured);
        break;
    case FUNCTION:
        writefunction(stream, cell, func);
        break;
    default:
        std::fputs(" ???", stream);
        break;
    }
}

}  // namespace
