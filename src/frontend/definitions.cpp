// definitions.cpp: function definitions: the numbered headers, the opening of
// a body in a block of its own, and its closing, which cuts the block to the
// cells in use and hangs it on its header cell.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/tokens.h"
#include "frontend/compilation.h"
#include "frontend/vocabulary.h"
#include "report/exception.h"
#include "storage/references.h"
#include "storage/symtab.h"

namespace scanner {

/*
 * Function definitions. The header cell waits at the enclosing cursor while
 * the body is written into a block of 1025 cells (the header copy and 1024
 * body cells, the last two of which the body's reserve keeps for the
 * FUNCTIONEND cell and the end cell).
 */

void opendefinition(compilation& c, int16_t arguments, uint16_t locals) {
    if (c.definitions.size() + c.levels.size() + 1 >= MAXSTACK) {
        exception(807, nullptr, nullptr);
        abandoncompilation();
    }
    fixsign(c.word);
    char* text = stringdup(c.word.c_str());
    pointer* body;
    try {
        body = static_cast<pointer*>(getblock((MAXINSTRUCTIONS + 1) * sizeof(pointer)));
    } catch (...) {
        releaseblock(text);  // no header holds it yet
        throw;
    }

    try {
        c.definitions.emplace_back();
    } catch (const ErrorJump&) {
        releaseblock(text);
        freeblock(body);
        throw;
    }
    returns& entry = c.definitions.back();
    entry.cursor = c.pc;
    entry.pc = c.pc < c.placelimit ? c.pc : &entry.sink;
    entry.placelimit = c.placelimit;
    entry.vars = c.funcvars;
    entry.symstackframe = c.chain;
    entry.privatescope = nullptr;

    pointer* header = entry.pc;
    *header = pointer{};
    header->rank = FUNCTION;
    header->type_details = ISFUNCTION;
    settext(header, text);
    header->element.function.arguments = arguments;
    header->element.function.locals = locals;
    header->data_pointer = reinterpret_cast<data*>(body);
    body[0] = *header;

    c.funcvars = locals;
    c.pc = body + 1;
    c.placelimit = body + MAXINSTRUCTIONS + 1 - 2;  // room for the end and FUNCTIONEND cells
    entry.instructions = c.pc;
}

namespace {

bool headernumber(compilation& c, size_t& offset, long& value) {
    size_t start = offset;
    int sign = peek(c, offset);
    size_t at = offset + (sign == '-' || sign == 0xAF ? 1 : 0);
    size_t digits = countdigits(c, at);
    if (!digits) return false;
    std::string text(c.look, c.head + start, at + digits - start);
    fixsign(text);
    value = std::strtol(text.c_str(), nullptr, 10);
    offset = at + digits;
    return true;
}

}  // namespace

// The headers with numbers: "ARGS" n "FUNCTION", "VARS" m and NILADIC to
// TRIADIC, and "ARGS" n "VARS" m "FUNCTION" in either order, their parts
// separated by blanks or by nothing. Returns the length with the delimiter,
// or 0.
size_t matchnumberedheader(compilation& c, int16_t& arguments, uint16_t& locals) {
    size_t at = 0;
    long args = 0, vars = 0;
    auto ending = [&](size_t offset) -> size_t {
        int delimiter = peek(c, offset);
        return delimiter == ENDOFINPUT || isdelimiter(delimiter) ? offset + 1 : 0;
    };
    auto count = [&](long& value) {
        skipblanks(c, at);
        if (!headernumber(c, at, value)) return false;
        skipblanks(c, at);
        return true;
    };
    size_t length = 0;
    if (literalword(c, at, "ARGS") && count(args)) {
        size_t branch = at;
        if (literalword(c, at, "FUNCTION")) {
            length = ending(at);
        } else if (at = branch, literalword(c, at, "VARS") && count(vars) &&
                                   literalword(c, at, "FUNCTION")) {
            length = ending(at);
        }
    } else if (at = 0, literalword(c, at, "VARS") && count(vars)) {
        static const char* const adics[] = {"NILADIC", "MONADIC", "DYADIC", "TRIADIC"};
        size_t branch = at;
        for (long adic = 0; adic < 4 && !length; ++adic) {
            at = branch;
            if (literalword(c, at, adics[adic])) {
                length = ending(at);
                args = adic;
            }
        }
        at = branch;
        if (!length && literalword(c, at, "ARGS") && count(args) && literalword(c, at, "FUNCTION"))
            length = ending(at);
    }
    arguments = static_cast<int16_t>(args);
    locals = static_cast<uint16_t>(vars);
    return length;
}

void closedefinition(compilation& c, const char* text) {
    if (c.definitions.empty()) {
        std::fputs("[Morlak] error: No FUNCTION pending!\n", stderr);
        return;
    }
    returns& entry = c.definitions.back();
    pointer* block = entry.instructions - 1;
    uint32_t k = static_cast<uint32_t>(c.pc - entry.instructions) + 1;

    pointer* end = c.pc;
    *end = pointer{};
    end->rank = OPERATOR;
    end->type_details = ISOPERATOR;
    if (text) settext(end, stringdup(text));
    end->element.operator_.verb = FUNCTIONEND;
    symbols* table = currenttable(c);
    holdblock(table);
    end->Named_Union.ConText = table;
    if (c.chain != entry.symstackframe) c.chain = poptable(c.chain);
    ++c.pc;
    endcell(c, 0);

    // Cut the block to the cells in use. Should the cut move it, the CHECK
    // cells of this body, which point at their block, follow it.
    uintptr_t before = reinterpret_cast<uintptr_t>(block);
    pointer* cut = static_cast<pointer*>(resizeblock(block, (k + 2) * sizeof(pointer)));
    if (reinterpret_cast<uintptr_t>(cut) != before) {
        for (uint32_t i = 1; i < k; ++i)
            if (cut[i].rank == OPERATOR && cut[i].element.operator_.verb == CHECK &&
                reinterpret_cast<uintptr_t>(cut[i].data_pointer) == before)
                cut[i].data_pointer = reinterpret_cast<data*>(cut);
    }

    pointer* header = entry.pc;
    bool placed = header != &entry.sink;
    c.pc = entry.cursor;
    c.placelimit = entry.placelimit;
    c.funcvars = entry.vars;

    pointer* copy = cut;
    header->elements = k + 1;
    header->data_pointer = reinterpret_cast<data*>(cut);
    header->type_details |= copy->type_details;
    copy->type_details = header->type_details;
    copy->elements = k;
    copy->data_pointer = reinterpret_cast<data*>(cut);

    if (placed) {
        ++c.pc;
    } else {
        overflow(c, header);  // a header that found no room is one more cell beyond the area
    }
    c.definitions.pop_back();
}

}  // namespace scanner
