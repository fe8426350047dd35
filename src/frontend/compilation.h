// compilation.h: the state of one compilation, shared by the parts of the scanner.
//
// The scanner is written by hand. Its input routine reads a line at a time
// (or a piece of one) from the source into a look-ahead buffer; each rule peeks as far as it
// needs, the longest form wins (the delimiter a word needs counts towards its
// length), and only the characters of the winning form are consumed. What is
// left in the buffer when the compilation ends goes back to its own source.
//
// All the state of a compilation lives in one `compilation` record owned by
// the call of `fill`, so that compilations nest without touching each
// other's state; only `quenth_op` and the characters a stream keeps for its
// next compilation outlive a call.
//
// Areas and the limit: the cursor `pc` writes into the current area, the
// top-level area or the body of the innermost open definition. A cell is
// placed only while the cursor lies below `placelimit`, which keeps room at
// the area's end for the cells that close it (the end cell; in a body also
// the FUNCTIONEND cell), so that every area can always be closed.
// A rule that finds no room builds its cell in an overflow cell instead, and
// `finish` then reports 807 and releases it.
//
// Every text a cell holds in `shape_pointer` is one counted reference owned
// by the cell: a copy, the symbol's own name with a reference taken, or the
// permanent string of a vocabulary row's spelling.
#ifndef QUENTH_FRONTEND_COMPILATION_H
#define QUENTH_FRONTEND_COMPILATION_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/structures.h"

namespace scanner {

constexpr int ENDOFINPUT = -1;

// One open function definition.
struct returns {
    pointer* pc;                // the header cell: its place in the enclosing area, or `sink`
    pointer* cursor;            // the enclosing area's cursor, which waits at the header
    pointer* placelimit;        // the enclosing area's limit
    uint16_t vars;              // the enclosing level's `funcvars`
    symtabs* symstackframe;     // the scope chain at the header
    symtabs* privatescope;      // the scope this body pushed for its private names, or none
    pointer* instructions;      // the first body cell (cell 1 of the block)
    pointer sink;               // holds the header when the enclosing area is full
};

// One level of a vector constant or string under construction.
struct constantlevel {
    pointer* cell;              // outermost: the program cell; nested: a counted one-descriptor block
    char opener;                // '(' or '\''
    int32_t depth = -1;         // the depth its text records ("d and the number"), or none
};

struct compilation {
    // The source.
    FILE* stream;
    unsigned char* string;      // the text position, or none when reading the stream
    bool textended;             // the text's NUL has been delivered
    bool atend;                 // the source delivered the end of input
    int8_t seeks;               // the stream can seek back: 1, cannot: -1, not asked yet: 0
    size_t reads;               // how much the next read of a text or seekable stream asks for (0: the first)
    bool cutshort;              // it came inside a form still open (`cutshort` of fill.h)
    int flag;                   // NORMAL, END_AT_EOL or CONTINUE_AT_EOL
    bool steppedoff;            // RUN switched step output off in this compilation

    // Look-ahead: characters read from the source, of which those before
    // `head` have been used. Of the rest, the first `scanned` are those the
    // scanner looked at beyond its last word (the delimiter after an end
    // mark): they stay pending for the next compilation. The others were read
    // only because the source is read a line (or a piece of one) at a time,
    // and go back to the stream for whoever reads it next (QUOTEDIN among
    // them).
    std::string look;
    size_t head;
    size_t scanned;
    std::string word;           // the text of the form being compiled

    // The current area.
    pointer* instructions;      // the caller's area
    pointer* pc;
    pointer* placelimit;        // the first cell of the area that no rule places (the closing cells' room)
    pointer sink;               // overflow cell of the current area
    bool overflowed;            // a cell went to the sink (807 reported)

    // Scopes: the caller's chain, the current chain, and how many scopes the
    // top level pushed for its private names.
    symtabs* variables;
    symtabs* chain;
    uint32_t toplevelscopes;

    // Open definitions, innermost last; `funcvars` is the innermost's locals.
    std::deque<returns> definitions;
    uint16_t funcvars;

    // The name-locality record popped by ASSIGN and SET.
    unsigned char varstack[512];
    uint16_t varsp;

    // Vector constants, strings and their shapes.
    std::vector<constantlevel> levels;
    bool closing;      // the innermost level's closing byte, and its shape if any, are read
    bool inshape;
    bool shapefailed;
    data* shapecells;
    uint32_t shapecount;
};

// Input (input.cpp). `peek` gives the byte offset places after the scanner's
// position, reading from the source only when the look-ahead is too short.
// `takekept` puts first what the stream kept from its last compilation;
// `giveback` hands what was read and not used back to its source.
void takekept(compilation& c);
void giveback(compilation& c);
int readahead(compilation& c, size_t offset);
inline int peek(compilation& c, size_t offset) {
    size_t at = c.head + offset;
    if (at < c.look.size()) [[likely]]
        return static_cast<unsigned char>(c.look[at]);
    return readahead(c, offset);
}
void compact(compilation& c);
inline void advance(compilation& c, size_t count) {
    c.head += count;
    // Drop what was used once it outweighs what is pending, so that the buffer
    // stays as long as the longest form and no byte is moved twice on average.
    if (c.head >= 4096 && c.head * 2 >= c.look.size()) [[unlikely]]
        compact(c);
}
void consume(compilation& c, size_t count);     // advance, keeping the bytes as `word`
inline bool blankbyte(int byte) { return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n'; }
inline bool digitbyte(int byte) { return byte >= '0' && byte <= '9'; }
inline bool letterbyte(int byte) { return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'); }
// Digits are counted in the look-ahead as it stands, and the source is read
// on only when they reach its end (countdigitsfrom, given those counted).
size_t countdigitsfrom(compilation& c, size_t offset, size_t count);
inline size_t countdigits(compilation& c, size_t offset) {
    const char* text = c.look.data();
    const size_t end = c.look.size();
    size_t at = c.head + offset;
    while (at < end && digitbyte(text[at])) ++at;
    if (at < end) [[likely]]
        return at - c.head - offset;
    return countdigitsfrom(c, offset, at - c.head - offset);
}

// The bytes that each form of the initial state may begin with. Its matcher
// answers 0 at any other byte, and the scanner tries it only at these.
// A literal: a component (sign, digit, point, NaN, an infinity), a prefix
// of the cartesian or polar forms, or a binary form.
inline bool literalstart(int byte) {
    switch (byte) {
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
    case '-': case 0xAF: case '.': case 'N': case 'n': case 'I': case 'i': case '#': case 'r': case 'd':
    case '`':
        return true;
    default:
        return false;
    }
}
// Whether the byte after a run of digits continues a longer literal than
// the integer they make: a fraction, an exponent, a binary mark, a separator.
inline bool continuesdigits(int byte) {
    return byte == '.' || byte == 'E' || byte == 'e' || byte == '#' || (byte >= 'i' && byte <= 'v');
}
// Whether the look-ahead at offset spells word; offset then goes past it.
inline bool literalword(compilation& c, size_t& offset, const char* word) {
    size_t length = std::strlen(word);
    for (size_t i = 0; i < length; ++i)
        if (peek(c, offset + i) != static_cast<unsigned char>(word[i])) return false;
    offset += length;
    return true;
}
inline void skipblanks(compilation& c, size_t& offset) {
    while (blankbyte(peek(c, offset))) ++offset;
}
inline bool namedconstantstart(int byte) { return byte == '#' || byte == 'T' || byte == 'F'; }
inline bool prefixedstart(int byte) { return byte == '_' || byte == '$' || byte == '.' || byte == '%'; }
inline bool localstart(int byte) { return byte == '&'; }
inline bool headerstart(int byte) { return byte == 'A' || byte == 'V'; }  // ARGS, VARS
void fixsign(std::string& text);

// Cells (cells.cpp). Every rule writes its cell through these two, so they
// are inline; the overflow of an area goes out of line. cellplace is where
// the next cell goes, the cursor or the overflow cell; newcell clears it.
inline pointer* cellplace(compilation& c) { return c.pc < c.placelimit ? c.pc : &c.sink; }
inline pointer* newcell(compilation& c) {
    pointer* cell = cellplace(c);
    *cell = pointer{};
    return cell;
}
void overflow(compilation& c, pointer* cell);
inline void finish(compilation& c, pointer* cell) {
    if (cell == c.pc) [[likely]] {
        ++c.pc;
        return;
    }
    overflow(c, cell);
}
void discard(pointer* cell);
pointer* areastart(const compilation& c);
pointer* previouscell(compilation& c);
pointer* endcell(compilation& c, uint16_t verb);
pointer* opercell(compilation& c, const char* lookup, const char* text, uint16_t token, char* shared = nullptr);
void oper(compilation& c, const char* lookup, const char* text, uint16_t token, uint16_t adverb = 0);
void mark(compilation& c, uint32_t marker);
symbols* currenttable(const compilation& c);
// The text a cell holds, in its shape_pointer.
inline void settext(pointer* cell, char* text) { cell->shape_pointer = reinterpret_cast<data*>(text); }
inline char* celltext(const pointer* cell) { return reinterpret_cast<char*>(cell->shape_pointer); }
data* growcells(data* block, uint32_t count, uint32_t capacity);
[[noreturn]] void abandoncompilation();         // jumps to the compiler's recovery point
// A byte that no rule of the scanner's state takes: the text would silently
// compile to another program without it, so it is consumed, reported (12)
// and the whole compilation abandoned; nothing of the program runs.
[[noreturn]] void refusebyte(compilation& c);

// Scalar and vector constants (numbers.cpp, constants.cpp). Makes cell a
// scalar constant with a fresh zeroed element cell of the given
// type (subtype _NUMBER_); the caller sets `type_details` and the payload.
data* constant(pointer* cell, uint32_t type);

// As constant, with the given subtype and subdetail and a counted copy of
// name in the element's name_pointer.
data* named_constant(pointer* cell, uint32_t type, uint16_t subtype, uint16_t subdetail,
                     const char* name);

// Appends one element to the vector constant under construction in cell:
// adds the HAS flag has (COMPLEXED when another kind is already present),
// counts the element in the shape, `elements` and the last index, and returns
// the new zeroed last cell with type, subtype, subdetail and, when name is
// given, a counted copy of it. The data block grows by doubling, so a vector
// of n elements is built in O(n).
data* named_vector_constant(pointer* cell, uint32_t has, uint32_t type, uint16_t subtype,
                            uint16_t subdetail, const char* name);

// Function definitions (definitions.cpp). The numbered headers: the length
// of the match with its delimiter, or 0.
size_t matchnumberedheader(compilation& c, int16_t& arguments, uint16_t& locals);
void opendefinition(compilation& c, int16_t arguments, uint16_t locals);
void closedefinition(compilation& c, const char* text);

// The scanner (scanner.cpp): compiles up to the end of the program and
// returns its end cell.
pointer* scan(compilation& c);

// Number literals and named constants (numbers.cpp).
enum class literal : uint8_t {
    none, binarynumber, binarycharacter, integer, real, complex, quaternion, octonion,
    polarcomplex, polarquaternion, polaroctonion,
};
// A recognised literal: its form, its length, and where its parts lie
// (part 0 the first component; parts 1 to 7 the components after the
// separators i to o, or p to v for the polar forms). A record made without
// braces has no parts yet: the matcher records them only for the forms that
// are read by their parts (the cartesian and polar ones), so that a word
// that is no literal, or a plain integer, costs no clearing of the arrays.
struct number {
    literal form = literal::none;
    size_t length = 0;
    bool hash = false;          // '#': subtype _NUMBER_ instead of _CARTESIAN_
    bool r = false;             // 'r': subdetail _r_
    bool degrees = false;       // 'd': the angles are given in degrees
    size_t start[8];
    size_t size[8];             // 0 for a part that is absent
};
// Matches a literal into match (a record made without braces); returns its length.
size_t matchnumber(compilation& c, number& match);
size_t matchbinarycharacter(compilation& c);
void compilenumber(compilation& c, const number& match, pointer* vector);
void compileinteger(compilation& c, size_t length, pointer* vector);

// The element cells of the small integer scalars that programs write, one per
// value, made at its first use and shared by every constant of that value
// from then on: a scalar literal then costs no allocation, and the release of
// its program no free. Each cell stands behind a header of the allocator's
// layout, a count of -1 (permanent: reference and release leave it alone,
// and a writer never reuses it in place, as its count is not 1) and a mark of
// 0, and lives as long as the process; the allocator never sees it. Its cell
// is the one a fresh block of the literal would hold.
struct sharedinteger {
    int32_t count;
    int32_t mark;
    data cell;
};
static_assert(sizeof(sharedinteger) == 8 + sizeof(data), "the header is the allocator's");
inline constexpr int32_t SHAREDLOW = -1024, SHAREDHIGH = 4095;
inline sharedinteger sharedintegers[SHAREDHIGH - SHAREDLOW + 1];
data* makesharedinteger(int32_t value);
void compileintegerblock(compilation& c, size_t length, int32_t value);

// A scalar integer literal of length bytes at the scanner's position, of the
// value given (within the integer bound): the element cell is a shared one
// when the value has one, else a fresh block. Inline: the commonest word.
inline void compileintegervalue(compilation& c, size_t length, int32_t value) {
    if (value < SHAREDLOW || value > SHAREDHIGH) [[unlikely]]
        return compileintegerblock(c, length, value);
    sharedinteger& made = sharedintegers[value - SHAREDLOW];
    data* shared = made.count ? &made.cell : makesharedinteger(value);
    advance(c, length);
    pointer* cell = newcell(c);
    cell->rank = SCALAR;
    cell->type_details = ISSCALAR | HASINTEGER;
    cell->elements = 1;
    cell->data_pointer = shared;
    finish(c, cell);
}

size_t matchnamedconstant(compilation& c, bool invector, int* which);
void compilenamedconstant(compilation& c, int which, size_t length, pointer* vector);
bool matchinteger(compilation& c, size_t offset, size_t* length);

// Vector constants, strings and shapes (constants.cpp).
bool compileconstant(compilation& c, int opener);
void releaseconstant(compilation& c);

// Names, addresses, labels and numbered locals (names.cpp).
size_t matchprefixedname(compilation& c, size_t offset);
void compileprefixedname(compilation& c, size_t length);
void compilename(compilation& c);
bool compileaddress(compilation& c);
size_t matchlocal(compilation& c, size_t offset);
void compilelocal(compilation& c, size_t length, bool address);
void popvarstack(compilation& c);

}  // namespace scanner

#endif
