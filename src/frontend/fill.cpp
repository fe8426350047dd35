// fill.cpp: the compiler's entry: one compilation's record, its recovery
// point, and what a jump out of it leaves behind.
//
// The parts of the compiler: the input routine (input.cpp), the cell writers
// (cells.cpp), function definitions (definitions.cpp), the scanner's initial
// state (scanner.cpp), numbers and named constants (numbers.cpp), vector
// constants and strings (constants.cpp), names (names.cpp) and the table of
// spellings (vocabulary.cpp).
#include "frontend/fill.h"

#include <csignal>
#include <cstdio>

#include "core/tokens.h"
#include "frontend/compilation.h"
#include "report/exception.h"
#include "storage/references.h"
#include "storage/symtab.h"

namespace scanner {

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
        c.placelimit = entry.placelimit;
        c.funcvars = entry.vars;
        dereferencefun(header);
        *header = pointer{};
        c.definitions.pop_back();
    }
    endcell(c, 0);
}

/* Passing over the rest of an abandoned program.
 *
 * A program that did not compile whole is not run, and what is left of its
 * text up to its end mark must not be read as a program of its own. The
 * rest is read here byte by byte, first from the look-ahead and then from
 * the stream itself, so that nothing is allocated: the compilation may have
 * been abandoned because storage ran out. The constants still open at the
 * jump are closed by their brackets and quotes, comments by their quote, and
 * the end mark is a full stop that no longer word continues: one that is
 * neither the second of ".." nor followed by a byte that makes it part of a
 * number, a name or a longer spelling. */

struct passage {
    compilation& c;
    bool fromlook = false;   // the last byte came from the look-ahead

    int next() {
        if (c.head < c.look.size()) {
            fromlook = true;
            return static_cast<unsigned char>(c.look[c.head++]);
        }
        fromlook = false;
        if (c.atend) return ENDOFINPUT;
        int byte = getc_unlocked(c.stream);
        if (byte == EOF) c.atend = true;
        return byte == EOF ? ENDOFINPUT : byte;
    }
    void back(int byte) {
        if (byte == ENDOFINPUT) return;
        if (fromlook)
            --c.head;
        else
            ungetc(byte, c.stream);
    }
};

bool endsline(const compilation& c) {
    return c.flag == END_AT_EOL || (c.flag == CONTINUE_AT_EOL && (stepping || c.steppedoff));
}

// Whether a full stop followed by byte (and after the byte before) is the end mark.
bool endmark(int before, int byte) {
    if (before == '.' || byte == '.' || byte == 0xAB) return false;
    if (before == '[' && byte == ']') return false;
    return byte == ENDOFINPUT || !(digitbyte(byte) || letterbyte(byte) || byte == '_');
}

// Passes over the constant still open at the jump, its innermost levels
// (those of c.levels, the last the innermost, but for one whose closing byte
// is read: c.closing) and its shape, if any; then
// over words up to the end mark. Says where it stopped.
enum class passed { atendmark, atendofinput, insideform };
passed passover(compilation& c) {
    passage source{c};
    // Constants: a level of a vector ends at ')', of a string at a quote
    // that no second quote follows; a shape ends at ']', and with it the
    // innermost level, whose closing byte it follows.
    char innermost[256];
    const size_t open = c.levels.size() - (c.closing && !c.levels.empty() ? 1 : 0);
    size_t depth = 0;
    for (size_t i = open > sizeof innermost ? open - sizeof innermost : 0; i < open; ++i)
        innermost[depth++] = c.levels[i].opener;
    bool inshape = c.inshape;
    int byte;
    auto constants = [&] {
        while (depth > 0 || inshape) {
            if ((byte = source.next()) == ENDOFINPUT) return false;
            if (inshape) {
                // The shape's ']' ends the level whose ')' or quote came before it.
                inshape = byte != ']';
                if (!inshape && depth > 0) --depth;
            } else if (innermost[depth - 1] == '\'') {
                if (byte != '\'') continue;
                int second = source.next();
                if (second == '\'') continue;
                source.back(second);
                --depth;
            } else if (byte == ')') {
                --depth;
            } else if ((byte == '(' || byte == '\'') && depth < sizeof innermost) {
                innermost[depth++] = static_cast<char>(byte);
            }
        }
        return true;
    };
    int before = ' ';
    for (;;) {
        if (!constants()) return passed::insideform;
        byte = source.next();
        switch (byte) {
        case ENDOFINPUT:
            return passed::atendofinput;
        case '\n':
            if (endsline(c)) return passed::atendmark;
            break;
        case '"':
            while ((byte = source.next()) != '"' && byte != 0xBC)
                if (byte == ENDOFINPUT) return passed::insideform;
            break;
        case '(':
        case '\'':
            innermost[depth++] = static_cast<char>(byte);
            break;
        case '.': {
            int after = source.next();
            if (endmark(before, after)) {
                if (after != '\n') source.back(after);
                return passed::atendmark;
            }
            source.back(after);
            break;
        }
        default:
            break;
        }
        before = byte;
    }
}

}  // namespace

}  // namespace scanner

bool endscaller;
bool cutshort;
unsigned unreadrefusals;

namespace {

int32_t compile(pointer* instructions, symtabs* variables, FILE* file, unsigned char** vector, int flags) {
    using namespace scanner;
    compilation c{};
    c.stream = file;
    c.string = vector && *vector ? *vector : nullptr;
    c.flag = flags;
    c.instructions = c.pc = instructions;
    c.placelimit = instructions + MAXINSTRUCTIONS - 1;  // room for the end cell
    c.variables = c.chain = variables;
    unreadrefusals = 0;  // the record is made: from here on a refusal passes over what it read
    if (!c.string) takekept(c);

    const bool outerrunning = compilerrunning;
    compilerrunning = true;
    int32_t cells = 0;
    endscaller = false;
    cutshort = false;
    withrecovery(
        [&] {
            pointer* end;
            try {
                end = scan(c);
            } catch (const StorageExhausted&) {
                endscaller = true;
                throw;
            }
            // A program longer than its area (807) compiled to its end mark
            // and is not run: its cells are released with the area.
            cells = c.overflowed ? 0 : static_cast<int32_t>(end - instructions) + 1;
            giveback(c);
            if (c.string) *vector = c.string;
        },
        [&](int value) {
            compilerrunning = outerrunning;
            cells = 0;
            // An interrupt came while the stream was waited for: nothing more
            // is read of it.
            const bool interrupted = value == -1000 - SIGINT || value == -1000 - SIGQUIT;
            endscaller = endscaller || interrupted;
            if (!c.string) {
                // The rest of a program whose definitions are still open
                // is cut short by the end of input as well.
                if (c.stream && !interrupted) {
                    const passed stop = passover(c);
                    c.cutshort = stop == passed::insideform || (stop == passed::atendofinput && !c.definitions.empty());
                }
                try {
                    giveback(c);
                } catch (const ErrorJump&) {
                    // what the stream kept is lost with the abandoned program
                }
            }
            cleanup(c);
        });
    cutshort = c.cutshort;
    for (uint32_t i = 0; i < c.toplevelscopes; ++i) c.chain = poptable(c.chain);
    compilerrunning = outerrunning;
    return cells;
}

}  // namespace

int32_t fill(pointer* instructions, symtabs* variables, pointer*, FILE* file, unsigned char** vector,
             int flags) {
    // The compilation's own record takes storage too; refused, the
    // compilation has read nothing.
    try {
        return compile(instructions, variables, file, vector, flags);
    } catch (const std::bad_alloc&) {
        storagejump();
        endscaller = true;
        ++unreadrefusals;
        return 0;
    }
}

bool endofinputcell(const pointer* area) {
    return area[0].type_details == END && area[0].element.operator_.verb == ENDPROCESS;
}

bool lastprogram(const pointer* area, int32_t count, FILE* source) {
    return endofinputcell(area) || (count == 0 && std::feof(source) && !keepscharacters(source));
}