// fill.cpp: the compiler's entry, its input routine, the cell writers, and the
// scanner's initial state: the vocabulary, function definitions, comments, end
// marks and the end of input.
//
// Numbers and named constants are in numbers.cpp, vector constants and
// strings in constants.cpp, names in names.cpp; the table of
// spellings is vocabulary.cpp.
#include "frontend/fill.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/tokens.h"
#include "frontend/compilation.h"
#include "frontend/vocabulary.h"
#include "report/exception.h"
#include "storage/refderef.h"
#include "storage/symtab.h"

uint8_t quenth_op;

namespace scanner {

compilation* active;

/*
 * Input. The look-ahead buffer holds what was read from the source; only
 * characters before `head` have been used. A text is read up to its NUL,
 * which is delivered as a character (a blank to the scanner) and is the last:
 * the byte 0xFF is an ordinary character, as every other byte.
 */

namespace {

// Characters that a stream which cannot seek keeps for its next compilation.
struct keptcharacters {
    FILE* stream;
    std::string characters;
};
keptcharacters kept[8];

// Appends the rest of the source's current line to the look-ahead: up to
// its newline or NUL, which is taken too, or up to the end of the source.
// True when the source ended before a newline or NUL: a text after it has
// delivered its NUL, a stream at its end. A text is copied a line at a time;
// a stream is read through its buffer a byte at a time but appended in
// chunks, and never beyond the line, so that a terminal is not waited on
// for more than the line it has delivered.
bool readline(compilation& c) {
    if (c.string) {
        if (c.textended) return true;
        const unsigned char* end = c.string;
        while (*end != '\n' && *end != 0) ++end;
        if (*end == 0) c.textended = true;
        c.look.append(reinterpret_cast<const char*>(c.string), static_cast<size_t>(end + 1 - c.string));
        c.string += end + 1 - c.string;
        return false;
    }
    if (!c.stream) return true;
    char chunk[512];
    size_t count = 0;
    for (;;) {
        int byte = getc_unlocked(c.stream);
        if (byte == EOF) {
            c.look.append(chunk, count);
            return true;
        }
        chunk[count++] = static_cast<char>(byte);
        if (byte == '\n' || byte == 0) break;
        if (count == sizeof chunk) {
            c.look.append(chunk, count);
            count = 0;
        }
    }
    c.look.append(chunk, count);
    return false;
}

// The characters the stream kept from its last compilation come first.
void takekept(compilation& c) {
    if (!c.stream) return;
    for (keptcharacters& k : kept) {
        if (k.stream == c.stream) {
            c.look.swap(k.characters);
            k.characters.clear();
            k.stream = nullptr;
            return;
        }
    }
}

// Hands the characters read and not used back to their source: a text keeps
// them by its position, a seekable stream by seeking back over them, any
// other stream in `kept`.
void giveback(compilation& c) {
    size_t pending = c.look.size() - c.head;
    if (c.string) {
        c.string -= pending;
    } else if (pending && c.stream) {
        if (std::ftell(c.stream) < 0 || std::fseek(c.stream, -static_cast<long>(pending), SEEK_CUR) != 0) {
            keptcharacters* slot = nullptr;
            for (keptcharacters& k : kept)
                if (!slot && !k.stream) slot = &k;
            if (!slot) slot = &kept[0];
            slot->stream = c.stream;
            slot->characters.assign(c.look, c.head, pending);
        }
    }
    c.look.clear();
    c.head = 0;
}

}  // namespace

// Reads on to the end of the line that holds the byte wanted, so that the
// scanner goes to the source once a line rather than once a byte; a line is
// all that a terminal has delivered, so this never waits for more than a
// reader of single bytes would. What is read and not used is handed back by
// giveback.
int readahead(compilation& c, size_t offset) {
    while (c.look.size() - c.head <= offset) {
        if (c.atend) return ENDOFINPUT;
        if (readline(c)) {
            c.atend = true;
            if (c.look.size() - c.head <= offset) return ENDOFINPUT;
        }
    }
    return static_cast<unsigned char>(c.look[c.head + offset]);
}

void compact(compilation& c) {
    c.look.erase(0, c.head);
    c.head = 0;
}

void consume(compilation& c, size_t count) {
    c.word.assign(c.look.data() + c.head, count);
    advance(c, count);
}

void echo(compilation& c) {
    std::fputc(peek(c, 0), stdout);
    advance(c, 1);
}


size_t countdigitsfrom(compilation& c, size_t offset, size_t count) {
    for (;;) {
        const char* text = c.look.data();
        const size_t end = c.look.size();
        size_t at = c.head + offset + count;
        while (at < end && digitbyte(text[at])) ++at;
        count = at - c.head - offset;
        if (at < end || !digitbyte(readahead(c, offset + count))) return count;
    }
}

void fixsign(std::string& text) {
    for (char& byte : text)
        if (static_cast<unsigned char>(byte) == 0xAF) byte = '-';
}

void abandon() { errorjump(-1); }

/*
 * Cells. newcell gives the cell a rule is to write: the cursor's, or the
 * area's overflow cell when no room is left; finish places it.
 */

void settext(pointer* cell, char* text) { cell->shape_pointer = reinterpret_cast<data*>(text); }
char* celltext(const pointer* cell) { return reinterpret_cast<char*>(cell->shape_pointer); }

pointer* areastart(const compilation& c) {
    return c.definitions.empty() ? c.instructions : c.definitions.back().instructions;
}

pointer* newcell(compilation& c) {
    pointer* cell = c.pc < c.pctop - c.reserve ? c.pc : &c.sink;
    *cell = pointer{};
    return cell;
}

void finish(compilation& c, pointer* cell) {
    if (cell == c.pc) {
        ++c.pc;
        return;
    }
    // A program longer than its area is reported once; the cells beyond it
    // are dropped until the end mark.
    if (!c.overflowed) exception(807, nullptr, cell);
    c.overflowed = true;
    discard(cell);
}

// Releases what a cell that was not placed owns, as the release of a
// program area would.
void discard(pointer* cell) {
    releasecodecell(cell);
    *cell = pointer{};
}

// The cell before the cursor in the current area; for the first cell of a
// body, the header copy; none at the start of the program.
pointer* previouscell(compilation& c) {
    if (c.pc > areastart(c)) return c.pc - 1;
    if (!c.definitions.empty()) return c.pc - 1;
    return nullptr;
}

// The reserve of every area keeps the cursor below the limit here.
pointer* endcell(compilation& c, uint16_t verb) {
    pointer* cell = c.pc;
    *cell = pointer{};
    cell->element.operator_.verb = verb;
    return cell;
}

symbols* currenttable(const compilation& c) {
    if (!c.chain) return nullptr;
    return c.chain->symbol_table ? c.chain->symbol_table : c.chain->basic_table;
}

data* growcells(data* block, uint32_t count, uint32_t capacity) {
    data* grown = static_cast<data*>(getblock(capacity * sizeof(data)));
    if (block) {
        std::memcpy(grown, block, count * sizeof(data));
        freeblock(block);
    }
    return grown;
}

// An operation cell, or the user-name cell of a word that the scope chain
// gives a meaning; lookup is the word looked up, text the cell's text, and
// shared, when given, a permanent string of that text for the cell to hold.
pointer* opercell(compilation& c, const char* lookup, const char* text, uint16_t token, char* shared) {
    symbols* found = quenth_op || !c.chain ? nullptr : checkmeaning(c.chain, lookup);
    pointer* cell = newcell(c);
    if (!found) {
        quenth_op = 0;
        cell->rank = OPERATOR;
        cell->type_details = ISOPERATOR;
        settext(cell, shared ? shared : stringdup(text));
        cell->element.operator_.verb = token;
        return cell;
    }
    cell->rank = VARIABLE;
    cell->type_details = ISVARIABLE | ISOPERATOR;
    reference(found->name);
    settext(cell, found->name);
    cell->elements = static_cast<uint32_t>(std::strlen(found->name));
    cell->element.adverb = 1;
    symbols* table = currenttable(c);
    reference(table);
    cell->Named_Union.ConText = table;
    cell->data_pointer = reinterpret_cast<data*>(found->address);
    reference(cell->data_pointer);
    return cell;
}

void oper(compilation& c, const char* lookup, const char* text, uint16_t token, uint16_t adverb) {
    pointer* cell = opercell(c, lookup, text, token);
    if (cell->rank == OPERATOR) cell->element.operator_.adverb = adverb;
    finish(c, cell);
}

// Definition markers go on the header cell of the innermost open definition.
void mark(compilation& c, uint32_t marker) {
    if (!c.definitions.empty()) c.definitions.back().pc->type_details |= marker;
}

/*
 * Function definitions. The header cell waits at the enclosing cursor while
 * the body is written into a block of 1025 cells (the header copy and 1024
 * body cells, the last two of which the body's reserve keeps for the
 * FUNCTIONEND cell and the end cell).
 */

namespace {

void opendefinition(compilation& c, int16_t arguments, uint16_t locals) {
    if (c.definitions.size() + c.levels.size() + 1 >= MAXSTACK) {
        exception(807, nullptr, nullptr);
        abandon();
    }
    fixsign(c.word);
    char* text = stringdup(c.word.c_str());
    pointer* body;
    try {
        body = static_cast<pointer*>(getblock((MAXINSTRUCTIONS + 1) * sizeof(pointer)));
    } catch (...) {
        release(text);  // no header holds it yet
        throw;
    }

    c.definitions.emplace_back();
    returns& entry = c.definitions.back();
    entry.cursor = c.pc;
    entry.pc = c.pc < c.pctop - c.reserve ? c.pc : &entry.sink;
    entry.pctop = c.pctop;
    entry.reserve = c.reserve;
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
    c.pctop = body + MAXINSTRUCTIONS + 1;
    c.reserve = 2;
    entry.instructions = c.pc;
}

bool literalword(compilation& c, size_t& offset, const char* word) {
    size_t length = std::strlen(word);
    for (size_t i = 0; i < length; ++i)
        if (peek(c, offset + i) != static_cast<unsigned char>(word[i])) return false;
    offset += length;
    return true;
}

void skipblanks(compilation& c, size_t& offset) {
    while (blankbyte(peek(c, offset))) ++offset;
}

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

// The headers with numbers: "ARGS" n "FUNCTION", "VARS" m and NILADIC to
// TRIADIC, and "ARGS" n "VARS" m "FUNCTION" in either order, their parts
// separated by blanks or by nothing. Returns the length with the delimiter,
// or 0.
size_t matchnumberedheader(compilation& c, int16_t& arguments, uint16_t& locals) {
    size_t at = 0;
    long args = 0, vars = 0;
    auto ending = [&](size_t offset) -> size_t {
        int delimiter = peek(c, offset);
        return delimiter != ENDOFINPUT && isdelimiter(delimiter) ? offset + 1 : 0;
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

}  // namespace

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
    reference(table);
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
    c.pctop = entry.pctop;
    c.reserve = entry.reserve;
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
        // A header that found no room is one more cell beyond the area.
        if (!c.overflowed) exception(807, nullptr, header);
        c.overflowed = true;
        discard(header);
    }
    c.definitions.pop_back();
}

/*
 * The initial state.
 */

namespace {

const char PENDING[] = "\nFUNCTION definition pending, the FUNCTION is forcibly finished.\n";

// Finishes every open definition, the innermost first, and writes the end
// cell of the program: the action of an end mark and of the end of input.
pointer* endprogram(compilation& c, const char* text, uint16_t verb) {
    while (!c.definitions.empty()) {
        std::fputs(PENDING, stderr);
        std::fflush(stderr);
        closedefinition(c, text);
    }
    return endcell(c, verb);
}

// The end of input ends the program in whatever state the scanner is: a
// constant under construction is dropped, open definitions are finished.
pointer* endofinput(compilation& c) {
    releaseconstant(c);
    pointer* end = endprogram(c, nullptr, ENDPROCESS);
    c.look.clear();
    c.head = 0;
    return end;
}

// A comment: a double quote, any bytes but a double quote and 0xBC, and the
// closing double quote or 0xBC. One unclosed at the end of input is dropped.
bool comment(compilation& c) {
    size_t length = 1;
    for (;;) {
        int byte = peek(c, length);
        if (byte == ENDOFINPUT) {
            advance(c, length);
            return false;
        }
        ++length;
        if (byte == '"' || byte == 0xBC) break;
    }
    consume(c, length);
    pointer* cell = newcell(c);
    cell->rank = OPERATOR;
    cell->type_details = ISOPERATOR;
    settext(cell, stringdup(c.word.c_str()));
    cell->element.operator_.verb = NOOP;
    finish(c, cell);
    return true;
}

// The forms of the initial state, as bits of a set.
enum startforms : uint8_t {
    ROWFORM = 1, HEADERFORM = 2, LITERALFORM = 4, CONSTANTFORM = 8, PREFIXEDFORM = 16, LOCALFORM = 32,
};

// By first byte: the rows of the vocabulary, and the forms that may begin
// with it, so that a word is matched against those alone.
//
// By row: the spelling as a permanent counted string, for the cells that
// write the row's word as it is spelt (any row without blank runs), so that
// such a cell costs no allocation and its release no free. Each string
// stands in one arena behind a header of the allocator's layout, a count of
// -1 (permanent: reference and release leave it alone) and a mark of 0, and
// lives as long as the process; the allocator never sees it.
struct vocabularyindex {
    std::vector<uint16_t> rows[256];
    uint8_t forms[256];
    std::vector<uint64_t> arena;
    std::vector<char*> texts;
    vocabularyindex() {
        std::vector<size_t> at(vocabularysize, SIZE_MAX);
        for (size_t i = 0; i < vocabularysize; ++i) {
            const char* text = vocabulary[i].text;
            if (std::strchr(text, BLANKRUN) || std::strchr(text, QUOTERUN)) continue;
            at[i] = arena.size();
            arena.push_back(uint64_t(uint32_t(-1)));  // count -1, mark 0
            arena.resize(arena.size() + std::strlen(text) / 8 + 1, 0);
        }
        texts.assign(vocabularysize, nullptr);
        for (size_t i = 0; i < vocabularysize; ++i) {
            if (at[i] == SIZE_MAX) continue;
            texts[i] = reinterpret_cast<char*>(arena.data() + at[i] + 1);
            std::memcpy(texts[i], vocabulary[i].text, std::strlen(vocabulary[i].text) + 1);
        }
        for (size_t i = 0; i < vocabularysize; ++i)
            rows[static_cast<unsigned char>(vocabulary[i].text[0])].push_back(static_cast<uint16_t>(i));
        for (int byte = 0; byte < 256; ++byte) {
            forms[byte] = static_cast<uint8_t>((rows[byte].empty() ? 0 : ROWFORM) | (headerstart(byte) ? HEADERFORM : 0) |
                                               (literalstart(byte) ? LITERALFORM : 0) |
                                               (namedconstantstart(byte) ? CONSTANTFORM : 0) |
                                               (prefixedstart(byte) ? PREFIXEDFORM : 0) |
                                               (localstart(byte) ? LOCALFORM : 0));
        }
    }
};

const vocabularyindex& theindex() {
    static const vocabularyindex index;
    return index;
}

// The permanent string of a row's spelling, or none.
char* spellingtext(const spelling& row) { return theindex().texts[static_cast<size_t>(&row - vocabulary)]; }

bool inout(uint16_t token) {
    switch (token) {
    case INPUT: case QUOTEDIN: case OUTPUT: case PRINT: case READ: case TEXTREAD: case WRITE:
    case APPEND: case TEXTWRITE: case TEXTAPPEND: case OPEN: case CLOSE: case DATAIN:
    case DATAOUT: case REWIND: case SEEK: case SAVE: case LOAD: case DUMPSTACK: case REMEMBER:
        return true;
    default:
        return false;
    }
}

// The operation cell of a row; word is its text as written, shared the
// row's permanent string when that is the text.
void operation(compilation& c, const spelling& row, const char* word, char* shared) {
    uint16_t token = row.token;
    if (token == ASSEMBLE) mark(c, GLOBAL);
    pointer* cell = opercell(c, word, word, token, shared);
    if (cell->rank == OPERATOR) {
        cell->element.operator_.adverb = row.adverb;
        if (token == CHECK && !c.definitions.empty())
            cell->data_pointer = c.definitions.back().pc->data_pointer;
    }
    finish(c, cell);
    if (inout(token)) mark(c, INOUT);
    if (token == PROBABLY || token == RANDOM || token == ROLL || token == DEAL) mark(c, ISPROBABLE);
    if (token == WIPE || token == FORGET) mark(c, GLOBALCHANGE);
    if (token == ASSIGN || token == SET) popvarstack(c);
}

// Extends an operation cell's text by a blank and the word.
void extendtext(compilation& c, pointer* cell) {
    std::string text = celltext(cell) ? celltext(cell) : "";
    text += ' ';
    text += c.word;
    char* extended = stringdup(text.c_str());
    release(cell->shape_pointer);
    settext(cell, extended);
}

// A reduction, scan or outer-product form merges into the operation before it.
void combine(compilation& c, const spelling& row) {
    pointer* previous = previouscell(c);
    if (!previous || previous->rank != OPERATOR) {
        exception(row.argument, nullptr, previous);
        return;
    }
    extendtext(c, previous);
    previous->element.operator_.adverb = previous->element.operator_.verb;
    previous->element.operator_.verb = row.token;
}

void condition(compilation& c, uint16_t token) {
    pointer* previous = previouscell(c);
    if (!previous) return;
    if (previous->rank == FUNCTION) {
        pointer* cell = newcell(c);
        cell->rank = OPERATOR;
        cell->type_details = ISFUNCTION;
        settext(cell, stringdup(c.word.c_str()));
        cell->element.operator_.verb = token;
        cell->element.operator_.adverb = 0xFFFB;
        finish(c, cell);
        return;
    }
    if (previous->rank == OPERATOR) {
        extendtext(c, previous);
        previous->elements = previous->element.operator_.adverb;
        previous->element.operator_.adverb = previous->element.operator_.verb;
        previous->element.operator_.verb = token;
        if (token == IF_YES) std::printf("\n%s\n", c.word.c_str());
    }
    previous->type_details |= token == IF_YES ? CONDITIONAL | YES : CONDITIONAL;
}

// WRAP and REFLECT wait for MASK, skipping blanks and newlines (which are
// echoed); any other byte is error 982 and is dropped.
bool maskmodifier(compilation& c, uint16_t modifier) {
    std::string text = c.word;
    for (;;) {
        int byte = peek(c, 0);
        if (byte == ENDOFINPUT) return false;
        if (byte == ' ') {
            advance(c, 1);
        } else if (byte == '\n') {
            echo(c);
        } else {
            break;
        }
    }
    size_t at = 0;
    int delimiter = peek(c, 4);
    if (literalword(c, at, "MASK") && delimiter != ENDOFINPUT && isdelimiter(delimiter)) {
        consume(c, 4);
        text += ' ';
        text += c.word;
        oper(c, c.word.c_str(), text.c_str(), MASK, modifier);
    } else {
        exception(982, nullptr, nullptr);
        advance(c, 1);
    }
    return true;
}

void constantcell(compilation& c, uint32_t type, double value) {
    pointer* cell = newcell(c);
    data* element = constant(cell, type);
    element->head.subtype = _OPERATION_;
    element->head.subdetail = FIXED;
    if (type == INTEGER) {
        cell->type_details = ISSCALAR | HASINTEGER;
        element->Integer.number = static_cast<int32_t>(value);
    } else {
        cell->type_details = ISSCALAR | HASREAL;
        element->Real.number = value;
    }
    finish(c, cell);
}

bool userword(compilation& c) { return !quenth_op && c.chain && checkmeaning(c.chain, c.word.c_str()); }

// Acts on a row of the vocabulary; returns the end cell when the row ends the
// program, and sets atend when the end of input came first.
pointer* vocabularyword(compilation& c, const spelling& row, size_t used, bool& atend) {
    if (row.kind == wordkind::operation) {
        // A row without blank runs is spelt as written: the word needs no copy.
        if (char* shared = spellingtext(row)) {
            advance(c, used);
            operation(c, row, shared, shared);
        } else {
            consume(c, used);
            operation(c, row, c.word.c_str(), nullptr);
        }
        return nullptr;
    }
    consume(c, used);
    const char* word = c.word.c_str();
    switch (row.kind) {
    case wordkind::operation:
        break;
    case wordkind::circularword:
        constantcell(c, INTEGER, row.argument);
        oper(c, word, word, CIRCULAR);
        break;
    case wordkind::powerword:
        constantcell(c, REAL, row.exponent);
        oper(c, word, word, POWER);
        break;
    case wordkind::combining:
        combine(c, row);
        break;
    case wordkind::condition:
        condition(c, row.token);
        break;
    case wordkind::maskmodifier:
        atend = !maskmodifier(c, row.token);
        break;
    case wordkind::builtinnext:
        quenth_op = 1;
        break;
    case wordkind::yieldto:
        oper(c, word, word, YIELDTO);
        oper(c, word, "", RETURN);
        break;
    case wordkind::run:
        if (userword(c)) break;
        if (stepping) {
            quenth_op = 0;
            stepping = 0;
            c.steppedoff = true;
        } else {
            oper(c, word, word, RUN, row.adverb);
        }
        break;
    case wordkind::breakword:
        if (userword(c)) break;
        quenth_op = 0;
        stepping = 0;
        abandon();
    case wordkind::nil: {
        pointer* cell = newcell(c);
        emptyvector(cell);
        finish(c, cell);
        break;
    }
    case wordkind::header:
        opendefinition(c, static_cast<int16_t>(row.argument), 0);
        break;
    case wordkind::close:
        closedefinition(c, word);
        break;
    case wordkind::endmark:
        if (peek(c, 0) == '\n') {
            advance(c, 1);
            c.word += '\n';
        }
        return endprogram(c, c.word.c_str(), 0);
    }
    return nullptr;
}

// The length of a row's match with its delimiter, or 0; used gets the length
// without the delimiter.
size_t matchspelling(compilation& c, const spelling& row, size_t& used) {
    size_t at = 0;
    for (const char* part = row.text; *part; ++part) {
        if (*part == BLANKRUN || *part == QUOTERUN) {
            for (;;) {
                int byte = peek(c, at);
                if (!blankbyte(byte) && !(*part == QUOTERUN && (byte == '"' || byte == '|'))) break;
                ++at;
            }
        } else if (peek(c, at) == static_cast<unsigned char>(*part)) {
            ++at;
        } else {
            return 0;
        }
    }
    used = at;
    if (row.freestanding) return at;
    int delimiter = peek(c, at);
    return delimiter != ENDOFINPUT && isdelimiter(delimiter) ? at + 1 : 0;
}

// A word of the initial state: the longest of the forms that may begin here.
pointer* initialword(compilation& c, bool& atend) {
    const vocabularyindex& index = theindex();
    int first = peek(c, 0);
    const uint8_t forms = index.forms[first];

    // The commonest word, a plain integer: digits that continue no longer
    // literal, where no other form may begin.
    if (forms == LITERALFORM && digitbyte(first)) {
        size_t digits = countdigits(c, 0);
        if (!continuesdigits(peek(c, digits))) {
            compileinteger(c, digits, nullptr);
            return nullptr;
        }
    }

    const spelling* row = nullptr;
    size_t rowlength = 0, rowused = 0;
    for (uint16_t i : index.rows[first]) {
        size_t used = 0;
        size_t length = matchspelling(c, vocabulary[i], used);
        if (length > rowlength) {
            row = &vocabulary[i];
            rowlength = length;
            rowused = used;
        }
    }

    int16_t arguments = 0;
    uint16_t locals = 0;
    size_t headerlength = forms & HEADERFORM ? matchnumberedheader(c, arguments, locals) : 0;
    number numeral;
    if (forms & LITERALFORM) matchnumber(c, false, numeral);
    int which = 0;
    size_t constantlength = forms & CONSTANTFORM ? matchnamedconstant(c, false, &which) : 0;
    size_t namelength = forms & PREFIXEDFORM ? matchprefixedname(c, 0) : 0;
    size_t locallength = forms & LOCALFORM ? matchlocal(c, 0) : 0;

    size_t best = std::max({rowlength, headerlength, numeral.length, constantlength, namelength, locallength});
    if (best == 0) {
        compilename(c);
    } else if (best == rowlength) {
        return vocabularyword(c, *row, rowused, atend);
    } else if (best == headerlength) {
        consume(c, headerlength - 1);
        opendefinition(c, arguments, locals);
    } else if (best == numeral.length) {
        compilenumber(c, numeral, nullptr);
    } else if (best == constantlength) {
        compilenamedconstant(c, which, constantlength - 1, nullptr);
    } else if (best == namelength) {
        compileprefixedname(c, namelength);
    } else {
        compilelocal(c, locallength, false);
    }
    return nullptr;
}

pointer* scan(compilation& c) {
    for (;;) {
        int byte = peek(c, 0);
        bool atend = false;
        switch (byte) {
        case ENDOFINPUT:
            return endofinput(c);
        case ' ':
        case '\t':
        case '\r':
        case 0:
            advance(c, 1);
            continue;
        case '\n':
            // A line typed at the step prompt ends at its newline, with an
            // ENDPROCESS cell while step output is on; when RUN has just
            // switched it off, the line still ends here, so that the lines
            // typed after it are not swallowed into a program nobody runs.
            if (c.flag == END_AT_EOL || (c.flag == CONTINUE_AT_EOL && (stepping || c.steppedoff))) {
                consume(c, 1);
                if (c.flag == CONTINUE_AT_EOL && stepping) oper(c, c.word.c_str(), c.word.c_str(), ENDPROCESS);
                return endprogram(c, c.word.c_str(), 0);
            }
            advance(c, 1);
            continue;
        case '"':
            atend = !comment(c);
            break;
        case '(':
        case '\'':
            atend = !compileconstant(c, byte);
            break;
        case '@':
            advance(c, 1);
            atend = !compileaddress(c);
            break;
        default:
            if (pointer* end = initialword(c, atend)) return end;
            break;
        }
        if (atend) return endofinput(c);
    }
}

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

int keptbyte(FILE* stream) {
    for (auto& k : scanner::kept) {
        if (k.stream != stream || k.characters.empty()) continue;
        int byte = static_cast<unsigned char>(k.characters[0]);
        k.characters.erase(0, 1);
        if (k.characters.empty()) k.stream = nullptr;
        return byte;
    }
    return EOF;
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
