// scanner.cpp: the scanner's initial state: the longest form that begins at the
// current byte wins, among the vocabulary's spellings, the numbered headers,
// the literals, the named constants and the names; comments, end marks and the
// end of input end here too.
//
// Numbers and named constants are in numbers.cpp, vector constants and
// strings in constants.cpp, names in names.cpp, definitions in
// definitions.cpp; the table of spellings is vocabulary.cpp.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/tokens.h"
#include "frontend/compilation.h"
#include "frontend/fill.h"
#include "frontend/vocabulary.h"
#include "report/exception.h"
#include "storage/references.h"
#include "storage/symtab.h"
#include "storage/values.h"

namespace scanner {

/*
 * The initial state.
 */

namespace {

const char PENDING[] = "\nFUNCTION definition pending, the FUNCTION is forcibly finished.\n";

// Finishes every open definition, the innermost first, and writes the end
// cell of the program: the action of an end mark and of the end of input.
pointer* finishprogram(compilation& c, const char* text, uint16_t verb) {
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
    if (!c.definitions.empty()) c.cutshort = true;
    releaseconstant(c);
    pointer* end = finishprogram(c, nullptr, ENDPROCESS);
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

// What an operation tells the innermost open definition about itself, and
// the name-locality record that ASSIGN and SET pop: one switch, so that the
// commonest operations, which do neither, pass it at once.
enum class marking : uint8_t { none, inout, probable, globalchange, popsnames };

constexpr marking markingof(uint16_t token) {
    switch (token) {
    case INPUT: case QUOTEDIN: case OUTPUT: case PRINT: case READ: case TEXTREAD: case WRITE:
    case APPEND: case TEXTWRITE: case TEXTAPPEND: case OPEN: case CLOSE: case DATAIN:
    case DATAOUT: case REWIND: case SEEK: case SAVE: case LOAD: case DUMPSTACK: case REMEMBER:
        return marking::inout;
    case PROBABLY: case RANDOM: case ROLL: case DEAL:
        return marking::probable;
    case WIPE: case FORGET:
        return marking::globalchange;
    case ASSIGN: case SET:
        return marking::popsnames;
    default:
        return marking::none;
    }
}

// An operation row whose cell is all its action: no mark, no record, no
// definition it refers to (ASSEMBLE marks, CHECK names the open definition).
constexpr bool plainoperation(const spelling& row) {
    return row.kind == wordkind::operation && row.token != ASSEMBLE && row.token != CHECK &&
           markingof(row.token) == marking::none;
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
    std::vector<size_t> lengths;    // of a spelling without blank runs; 0 for the others
    // The row of a byte that is a whole spelling alone, a plain operation,
    // where no other row and no other form may begin (most operator
    // symbols), or -1: the scanner's loop compiles it without the matchers.
    int16_t symbolrow[256];
    // The operation cell of such a byte, whole, as symbolword writes it.
    pointer symbolcell[256];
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
        lengths.assign(vocabularysize, 0);
        for (size_t i = 0; i < vocabularysize; ++i) {
            if (at[i] == SIZE_MAX) continue;
            lengths[i] = std::strlen(vocabulary[i].text);
            texts[i] = reinterpret_cast<char*>(arena.data() + at[i] + 1);
            std::memcpy(texts[i], vocabulary[i].text, std::strlen(vocabulary[i].text) + 1);
        }
        for (size_t i = 0; i < vocabularysize; ++i)
            rows[static_cast<unsigned char>(vocabulary[i].text[0])].push_back(static_cast<uint16_t>(i));
        for (int byte = 0; byte < 256; ++byte) {
            forms[byte] = static_cast<uint8_t>((rows[byte].empty() ? 0 : ROWFORM) |
                                               (headerstart(byte) ? HEADERFORM : 0) |
                                               (literalstart(byte) ? LITERALFORM : 0) |
                                               (namedconstantstart(byte) ? CONSTANTFORM : 0) |
                                               (prefixedstart(byte) ? PREFIXEDFORM : 0) |
                                               (localstart(byte) ? LOCALFORM : 0));
            symbolrow[byte] = -1;
            symbolcell[byte] = pointer{};
            if (forms[byte] != ROWFORM || rows[byte].size() != 1) continue;
            const uint16_t only = rows[byte][0];
            const spelling& row = vocabulary[only];
            if (lengths[only] != 1 || !plainoperation(row)) continue;
            symbolrow[byte] = static_cast<int16_t>(only);
            pointer& cell = symbolcell[byte];
            cell.rank = OPERATOR;
            cell.type_details = ISOPERATOR;
            cell.shape_pointer = reinterpret_cast<data*>(texts[only]);
            cell.element.operator_.verb = row.token;
            cell.element.operator_.adverb = row.adverb;
        }
    }
};

// Built once at start-up, before any compilation: the table of spellings it
// is made from is a constant, so the order of initialisation cannot matter,
// and the scanner reads it with no guard.
const vocabularyindex wordindex;

// The permanent string of a row's spelling, or none.
char* spellingtext(const spelling& row) { return wordindex.texts[static_cast<size_t>(&row - vocabulary)]; }

// Gives the definition or the record what markingof says.
void marks(compilation& c, uint16_t token) {
    switch (markingof(token)) {
    case marking::inout:
        mark(c, INOUT);
        break;
    case marking::probable:
        mark(c, ISPROBABLE);
        break;
    case marking::globalchange:
        mark(c, GLOBALCHANGE);
        break;
    case marking::popsnames:
        popvarstack(c);
        break;
    case marking::none:
        break;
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
    marks(c, token);
}

// A byte of symbolrow, the scanner at it: its cell, as operation writes it
// for a plain row (opercell's operation cell, copied whole from symbolcell;
// a meaning the scope chain gives the symbol goes through operation). The
// spelling is the byte alone, so the name-start bit of its text is the
// byte's.
void symbolword(compilation& c, unsigned char byte) {
    advance(c, 1);
    if (!quenth_op && c.chain && maynamestart(size_t(byte) << 8)) [[unlikely]] {
        const spelling& row = vocabulary[wordindex.symbolrow[byte]];
        char* text = spellingtext(row);
        if (lookupmeaning(c.chain, text)) {
            operation(c, row, text, text);
            return;
        }
    }
    pointer* cell = cellplace(c);
    *cell = wordindex.symbolcell[byte];
    quenth_op = 0;
    finish(c, cell);
}

// Digits at the scanner that make an integer literal alone, the commonest
// word, read as they are counted: true when they were compiled. Digits that
// continue a longer literal, run past the look-ahead or are more than fit
// an integer surely are left to the matchers (the same literal, the long
// way).
bool digitsword(compilation& c) {
    const char* text = c.look.data() + c.head;
    const size_t left = c.look.size() - c.head;
    constexpr size_t MOSTDIGITS = 9;  // 999999999 is below the integer bound
    int32_t value = 0;
    size_t digits = 0;
    for (; digits < left && digitbyte(text[digits]); ++digits) {
        if (digits == MOSTDIGITS) return false;
        value = value * 10 + (text[digits] - '0');
    }
    if (digits == 0 || digits == left || continuesdigits(static_cast<unsigned char>(text[digits]))) return false;
    compileintegervalue(c, digits, value);
    return true;
}

// Extends an operation cell's text by a blank and the word.
void extendtext(compilation& c, pointer* cell) {
    std::string text = celltext(cell) ? celltext(cell) : "";
    text += ' ';
    text += c.word;
    char* extended = stringdup(text.c_str());
    releaseblock(cell->shape_pointer);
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
        cell->element.operator_.adverb = FUNCTIONKIND;
        finish(c, cell);
        return;
    }
    if (previous->rank == OPERATOR) {
        extendtext(c, previous);
        previous->elements = previous->element.operator_.adverb;
        previous->element.operator_.adverb = previous->element.operator_.verb;
        previous->element.operator_.verb = token;
    }
    previous->type_details |= token == IF_YES ? CONDITIONAL | YES : CONDITIONAL;
}

// WRAP and REFLECT wait for MASK, skipping blanks and newlines; any other
// byte is error 982 and is dropped.
bool maskmodifier(compilation& c, uint16_t modifier) {
    std::string text = c.word;
    for (;;) {
        int byte = peek(c, 0);
        if (byte == ENDOFINPUT) return false;
        if (byte != ' ' && byte != '\n') break;
        advance(c, 1);
    }
    size_t at = 0;
    int delimiter = peek(c, 4);
    if (literalword(c, at, "MASK") && (delimiter == ENDOFINPUT || isdelimiter(delimiter))) {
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
// program, and sets atend when the end of input came first. Out of line, so
// that the loop of initialword over the rows keeps its registers.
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
        abandoncompilation();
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
        } else {
            c.scanned = c.look.size() > c.head ? 1 : 0;  // the delimiter the end mark was told by
        }
        return finishprogram(c, c.word.c_str(), 0);
    }
    return nullptr;
}

// The length of a row's match with its delimiter, or 0; used gets the length
// without the delimiter.
size_t matchspelling(compilation& c, const spelling& row, size_t& used) {
    // A spelling without blank runs, when the look-ahead already holds it and
    // the byte after it, is compared in place.
    const size_t plain = wordindex.lengths[static_cast<size_t>(&row - vocabulary)];
    if (plain && c.look.size() - c.head > plain) {
        // The first byte is the one the row was found by.
        const char* text = c.look.data() + c.head;
        for (size_t i = 1; i < plain; ++i)
            if (text[i] != row.text[i]) return 0;
        used = plain;
        if (row.freestanding) return plain;
        return isdelimiter(static_cast<unsigned char>(text[plain])) ? plain + 1 : 0;
    }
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
    // The end of input ends a word as a blank does: a text's last word is
    // what it spells, never a name that would hide the word from then on.
    int delimiter = peek(c, at);
    return delimiter == ENDOFINPUT || isdelimiter(delimiter) ? at + 1 : 0;
}

// A word of the initial state: the longest of the forms that may begin here.
pointer* initialword(compilation& c, bool& atend) {
    int first = peek(c, 0);
    const uint8_t forms = wordindex.forms[first];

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
    for (uint16_t i : wordindex.rows[first]) {
        size_t used = 0;
        size_t length = matchspelling(c, vocabulary[i], used);
        if (length > rowlength) {
            row = &vocabulary[i];
            rowlength = length;
            rowused = used;
        }
    }
    // Where only rows may begin (an operator symbol, most words), the other
    // matchers are not asked.
    int16_t arguments = 0;
    uint16_t locals = 0;
    number numeral;
    int which = 0;
    size_t headerlength = 0, constantlength = 0, namelength = 0, locallength = 0;
    size_t best = rowlength;
    if (forms != ROWFORM) {
        if (forms & HEADERFORM) headerlength = matchnumberedheader(c, arguments, locals);
        if (forms & LITERALFORM) matchnumber(c, numeral);
        if (forms & CONSTANTFORM) constantlength = matchnamedconstant(c, false, &which);
        if (forms & PREFIXEDFORM) namelength = matchprefixedname(c, 0);
        if (forms & LOCALFORM) locallength = matchlocal(c, 0);
        best = std::max({rowlength, headerlength, numeral.length, constantlength, namelength, locallength});
    }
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

}  // namespace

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
                return finishprogram(c, c.word.c_str(), 0);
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
            // The commonest words, an integer of digits and an operator
            // symbol, go without the matchers of initialword.
            if (const uint8_t forms = wordindex.forms[byte]; forms == LITERALFORM) {
                if (digitsword(c)) goto passblank;
            } else if (forms == ROWFORM && wordindex.symbolrow[byte] >= 0) {
                const spelling& row = vocabulary[wordindex.symbolrow[byte]];
                if (row.freestanding ||
                    (c.head + 1 < c.look.size() && isdelimiter(static_cast<unsigned char>(c.look[c.head + 1])))) {
                    symbolword(c, static_cast<unsigned char>(byte));
                    goto passblank;
                }
            }
            if (pointer* end = initialword(c, atend)) return end;
        passblank:
            // The blank that commonly follows a word is passed here, without
            // a turn of the loop (the word's own advance has just tested
            // whether the look-ahead wants compacting).
            if (!atend && c.head < c.look.size() && c.look[c.head] == ' ') ++c.head;
            break;
        }
        if (atend) {
            c.cutshort = true;
            return endofinput(c);
        }
    }
}

}  // namespace scanner
