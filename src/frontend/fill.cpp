// fill.cpp: the compiler's entry: one compilation's record, its recovery
// point, and what a jump out of it leaves behind.
//
// The parts of the compiler: the input routine (input.cpp), the cell writers
// (cells.cpp), function definitions (definitions.cpp), the scanner's initial
// state (scanner.cpp), numbers and named constants (numbers.cpp), vector
// constants and strings (constants.cpp), names (names.cpp) and the table of
// spellings (vocabulary.cpp).
#include "frontend/fill.h"

#include <cstdio>

#include "core/tokens.h"
#include "frontend/compilation.h"
#include "report/exception.h"
#include "storage/refderef.h"
#include "storage/symtab.h"

namespace scanner {

compilation* active;

namespace {

// What a jump leaves behind: the constant under construction and the open
// definitions are released, and every area ends in an end cell again, so
// that the caller can release the cells that were complete.
void cleanup(compilation& c) {
    releaseconstant(c);
    while (!c.definitions.empty()) {
        returns& entry = c.definitions.back();
        endcell(c, 0);
        if (c.chain != entry.symstackframe) c.chain = poptable(c.chain);
        pointer* header = entry.pc;
        c.pc = entry.cursor;
        c.pctop = entry.pctop;
        c.reserve = entry.reserve;
        c.funcvars = entry.vars;
        dereferencefun(header);
        *header = pointer{};
        c.definitions.pop_back();
    }
    endcell(c, 0);
}

}  // namespace

}  // namespace scanner

void fixsign() {
    if (scanner::active) scanner::fixsign(scanner::active->word);
}

int32_t fill(pointer* instructions, symtabs* variables, pointer*, FILE* file, unsigned char** vector,
             int flags) {
    using namespace scanner;
    compilation c{};
    c.stream = file;
    c.string = vector && *vector ? *vector : nullptr;
    c.flag = flags;
    c.instructions = c.pc = instructions;
    c.pctop = instructions + MAXINSTRUCTIONS;
    c.reserve = 1;
    c.variables = c.chain = variables;
    if (!c.string) takekept(c);

    compilation* outer = active;
    const bool outerrunning = compilerrunning;
    active = &c;
    compilerrunning = true;
    int32_t cells = 0;
    withrecovery(
        [&] {
            pointer* end = scan(c);
            cells = static_cast<int32_t>(end - instructions) + 1;
            giveback(c);
            if (c.string) *vector = c.string;
        },
        [&](int) {
            active = outer;
            compilerrunning = outerrunning;
            cells = 0;
            if (!c.string) giveback(c);
            cleanup(c);
        });
    for (uint32_t i = 0; i < c.toplevelscopes; ++i) c.chain = poptable(c.chain);
    active = outer;
    compilerrunning = outerrunning;
    return cells;
}

bool endofinputcell(const pointer* area) {
    return area[0].type_details == END && area[0].element.operator_.verb == ENDPROCESS;
}

bool lastprogram(const pointer* area, int32_t count, FILE* source) {
    return endofinputcell(area) || (count == 0 && std::feof(source));
}