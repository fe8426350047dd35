// constants.cpp: vector constants, strings and their shapes.
//
// A constant in parentheses or quotes is one data cell however many elements
// it holds. The outermost is built in its program cell; each nested one in a
// counted block holding one descriptor, which becomes a SUBARRAY element of
// the level around it when it closes. The data block of a level grows by
// doubling (its capacity is implied by its element count, see growth) and is
// cut to size at the close, so a constant of n elements costs O(n).
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/operationtable.h"
#include "frontend/compilation.h"
#include "report/exception.h"
#include "report/printer.h"
#include "storage/references.h"
#include "storage/values.h"

namespace scanner {

namespace {

// A block of n cells built by appending has room for capacity(n) cells:
// 0, then 4, 8, 16 ...; it must grow when n reaches its capacity.
bool fullblock(uint32_t count) { return count == 0 || (count >= 4 && (count & (count - 1)) == 0); }
uint32_t grownsize(uint32_t count) { return count == 0 ? 4 : count * 2; }

// Appends one cell to the block of count cells; returns the new last cell.
data* appendcell(data*& block, uint32_t count) {
    if (fullblock(count)) block = scanner::growcells(block, count, grownsize(count));
    data* cell = block + count;
    *cell = data{};
    return cell;
}

}  // namespace

data* named_vector_constant(pointer* cell, uint32_t has, uint32_t type, uint16_t subtype,
                            uint16_t subdetail, const char* name) {
    // The cell first: should its block not grow, no copy of the name is made.
    data* element = appendcell(cell->data_pointer, cell->elements);
    char* copy = name ? stringdup(name) : nullptr;
    // A nested value (has 0) is no element kind of its own.
    if (has && (cell->type_details & HAS & ~has)) cell->type_details |= COMPLEXED;
    cell->type_details |= has;
    cell->shape_pointer[0].Integer.number += 1;
    cell->Named_Union.Processor_Domain[1] += 1;
    cell->elements += 1;
    element->head.type = type;
    element->head.subtype = subtype;
    element->head.subdetail = subdetail;
    element->Integer.name_pointer = copy;
    return element;
}

namespace {

pointer* current(compilation& c) { return c.levels.back().cell; }

// A vector or string at its opening: rank 1, shape [0], depth 1, last index -1.
void openconstantlevel(pointer* cell) {
    data* shape = vectorshape(0);
    *cell = pointer{};
    cell->rank = VECTOR;
    cell->type_details = ISVECTOR;
    cell->shape_pointer = shape;
    cell->element.depth = 1;
    cell->Named_Union.Processor_Domain[1] = 0xFFFFFFFF;
}

void opennested(compilation& c, char opener) {
    // A constant nests as deep as the depth field of a value counts, which is
    // as deep as any value the printer writes: every such text reads back.
    // The levels are a list of their own, apart from the open definitions.
    if (c.levels.size() >= DEEPESTNESTING) {
        exception(807, nullptr, nullptr);
        abandoncompilation();
    }
    // The level is listed only once it is made, so that a refusal leaves
    // its opening byte to the recovery, which passes over the level whole.
    if (c.levels.size() == c.levels.capacity()) c.levels.reserve(2 * c.levels.size());
    pointer* nested = static_cast<pointer*>(getblock(sizeof(pointer)));
    afterblocks([nested] { return openconstantlevel(nested), 0; }, nested);
    c.levels.push_back({nested, opener});
    c.levels[c.levels.size() - 2].cell->type_details |= STRUCTURED | ISSTRUCTURE;
}

void appendascii(compilation& c, unsigned char character) {
    named_vector_constant(current(c), HASASCII, ASCII, _GENERIC_, 0, nullptr)->Ascii.character = character;
}

// A character by its code, in a string or as an element of a vector: a
// double quote, one to three digits of a code up to 255 and a double quote.
// It writes the characters that no other form holds as they are (a NUL and
// a double quote in a string, a newline in a vector). Its length, 0 when the
// bytes at c's position are no such form.
size_t charactercode(compilation& c, unsigned char& character) {
    if (peek(c, 0) != '"') return 0;
    unsigned code = 0;
    size_t at = 1;
    for (int byte; at <= 3 && (byte = peek(c, at)) >= '0' && byte <= '9'; ++at) code = code * 10 + unsigned(byte - '0');
    if (at == 1 || peek(c, at) != '"' || code > 255) return 0;
    character = static_cast<unsigned char>(code);
    return at + 1;
}

bool appendcharactercode(compilation& c) {
    unsigned char character;
    size_t length = charactercode(c, character);
    if (!length) return false;
    advance(c, length);
    appendascii(c, character);
    return true;
}

// The depth a constant's maker recorded, where it is not the one its
// nesting gives (a catenation records one more than its arguments): a
// double quote, "d", the depth and a double quote, anywhere in the constant.
// True when the bytes at c's position are that form.
bool recordeddepth(compilation& c) {
    if (peek(c, 0) != '"' || peek(c, 1) != 'd') return false;
    int32_t depth = 0;
    size_t at = 2;
    for (int byte; at < 7 && (byte = peek(c, at)) >= '0' && byte <= '9'; ++at) depth = depth * 10 + (byte - '0');
    if (at == 2 || peek(c, at) != '"' || depth > DEEPESTNESTING) return false;
    advance(c, at + 1);
    c.levels.back().depth = depth;
    return true;
}

// The closing rules of a level (before its shape, if it has one).
void closeconstantlevel(compilation& c) {
    constantlevel& level = c.levels.back();
    pointer* cell = level.cell;
    if (cell->elements > 0) {
        cell->data_pointer = static_cast<data*>(resizeblock(cell->data_pointer, cell->elements * sizeof(data)));
        markplain(cell->data_pointer, noneowns(cell->data_pointer, cell->elements));
    }
    if (cell->elements > 1) return;
    cell->Named_Union.Processor_Domain[1] = 0;
    if (level.opener == '(') {
        cell->type_details |= cell->elements == 0 ? ISEMPTY | HASINTEGER : ISONEELEMENT;
    } else if (cell->elements == 0) {
        cell->type_details |= ISEMPTY | HASASCII;
    } else {
        // A string of one character is a scalar character.
        releaseblock(cell->shape_pointer);
        cell->shape_pointer = nullptr;
        cell->type_details = (cell->type_details & ~ISVECTOR) | ISSCALAR;
        cell->rank = SCALAR;
        cell->element.depth = 0;
    }
}

// The finished level goes into the program area, or into the level around it.
void finishlevel(compilation& c) {
    if (c.levels.back().depth >= 0) c.levels.back().cell->element.depth = static_cast<int16_t>(c.levels.back().depth);
    if (c.levels.size() == 1) {
        pointer* cell = c.levels.back().cell;
        c.levels.pop_back();
        c.closing = false;
        finish(c, cell);
        return;
    }
    pointer* nested = c.levels.back().cell;
    pointer* outer = c.levels[c.levels.size() - 2].cell;
    named_vector_constant(outer, 0, SUBARRAY, _GENERIC_, 0, nullptr)->Subarray.pointer = nested;
    c.levels.pop_back();
    c.closing = false;
    // The depth of each level is one more than its deepest nested value.
    int16_t depth = static_cast<int16_t>(nested->element.depth + 1);
    if (outer->element.depth < depth) outer->element.depth = depth;
}

// Drops the innermost level of a constant under construction.
void releaselevel(compilation& c) {
    pointer* cell = c.levels.back().cell;
    bool nested = c.levels.size() > 1;
    c.levels.pop_back();
    c.closing = false;
    dereferencepoint(cell);
    if (nested) {
        freeblock(cell);
    } else {
        *cell = pointer{};
    }
}

void releaseshape(compilation& c) {
    releaseblock(c.shapecells);
    c.shapecells = nullptr;
    c.shapecount = 0;
    c.inshape = false;
    c.shapefailed = false;
}

// Reshapes the level at hand by the numbers in brackets. The constant keeps
// its own shape until reshape has succeeded, so a refused shape leaves it
// the plain vector it was.
void applyshape(compilation& c) {
    pointer* cell = current(c);
    if (c.shapefailed || c.shapecount == 0) {
        releaseshape(c);
        return;
    }
    // Until the shape is whole its numbers stay with the compilation, which
    // gives them back if storage runs out.
    c.shapecells = static_cast<data*>(resizeblock(c.shapecells, c.shapecount * sizeof(data)));
    data* length = vectorshape(c.shapecount);
    pointer shape{};
    shape.rank = VECTOR;
    shape.type_details = ISVECTOR | HASINTEGER | (c.shapecount == 1 ? uint32_t{ISONEELEMENT} : 0u);
    shape.shape_pointer = length;
    shape.element.depth = 1;
    shape.elements = c.shapecount;
    shape.Named_Union.Processor_Domain[1] = c.shapecount - 1;
    shape.data_pointer = c.shapecells;
    c.shapecells = nullptr;
    releaseshape(c);
    try {
        if (reshape(cell, &shape, cell) == refusal::none) return;
    } catch (const ErrorJump&) {  // no storage for the reshaped cells
        releaseblock(shape.shape_pointer);
        releaseblock(shape.data_pointer);
        // Its closing byte and its shape are read: the rest of the program
        // is passed over from the level around it.
        releaselevel(c);
        throw;
    }
    releaseblock(shape.shape_pointer);
    releaseblock(shape.data_pointer);
}

// After ')' or the closing quote: optional blanks and '[' open a shape.
bool shapefollows(compilation& c, size_t& length) {
    size_t at = 1;
    while (blankbyte(peek(c, at))) ++at;
    if (peek(c, at) != '[') return false;
    length = at + 1;
    return true;
}

// The closing quote or parenthesis at c's position ends the level, and a
// shape after it (the level's axes in brackets) is read next. Once the
// closing byte is read the level is known closed (or in its shape), so that
// a refusal from here on passes over what follows it, not the level's rest.
void closelevelat(compilation& c) {
    size_t length = 0;
    bool shaped = shapefollows(c, length);
    advance(c, shaped ? length : 1);
    if (shaped) {
        c.inshape = true;
        closeconstantlevel(c);
    } else {
        c.closing = true;
        closeconstantlevel(c);
        finishlevel(c);
    }
}

// One step of each state; false at the end of input.
bool vectorstep(compilation& c) {
    int byte = peek(c, 0);
    if (byte == ENDOFINPUT) return false;
    if (blankbyte(byte)) {
        advance(c, 1);
        return true;
    }
    if (byte == ')') {
        closelevelat(c);
        return true;
    }
    if (byte == '(') {
        opennested(c, '(');
        advance(c, 1);
        return true;
    }
    if (byte == '\'') {
        int second = peek(c, 1), third = peek(c, 2);
        if (second == '\'' && third == '\'' && peek(c, 3) == '\'') {
            advance(c, 4);
            appendascii(c, '\'');
        } else if (second != ENDOFINPUT && second != '\n' && third == '\'') {
            advance(c, 3);
            appendascii(c, static_cast<unsigned char>(second));
        } else {
            opennested(c, '\'');
            advance(c, 1);
        }
        return true;
    }
    if (byte == '"' && (appendcharactercode(c) || recordeddepth(c))) return true;
    number numeral;
    matchnumber(c, numeral);
    int which = 0;
    size_t named = matchnamedconstant(c, true, &which);
    if (named > numeral.length) {
        compilenamedconstant(c, which, named - 1, current(c));
    } else if (numeral.length) {
        compilenumber(c, numeral, current(c));
    } else {
        refusebyte(c);
    }
    return true;
}

bool stringstep(compilation& c) {
    int byte = peek(c, 0);
    if (byte == ENDOFINPUT) return false;
    if (byte == '\'') {
        if (peek(c, 1) == '\'') {
            advance(c, 2);
            appendascii(c, '\'');
            return true;
        }
        closelevelat(c);
        return true;
    }
    if (size_t length = matchbinarycharacter(c)) {
        number binary{};
        binary.form = literal::binarycharacter;
        binary.length = length;
        compilenumber(c, binary, current(c));
        return true;
    }
    // A string holds no NUL and no double quote as they are: a text that
    // needs them writes their codes.
    if (byte == '"' && (appendcharactercode(c) || recordeddepth(c))) return true;
    if (byte == 0 || byte == '"') refusebyte(c);
    advance(c, 1);
    appendascii(c, static_cast<unsigned char>(byte));
    return true;
}

bool shapestep(compilation& c) {
    int byte = peek(c, 0);
    if (byte == ENDOFINPUT) return false;
    if (blankbyte(byte)) {
        advance(c, 1);
        return true;
    }
    if (byte == ']') {
        advance(c, 1);
        c.inshape = false;
        c.closing = true;
        applyshape(c);
        finishlevel(c);
        return true;
    }
    size_t length = 0;
    if (!matchinteger(c, 0, &length)) refusebyte(c);
    consume(c, length);
    fixsign(c.word);
    double value = std::strtod(c.word.c_str(), nullptr);
    if (std::fabs(value) > MAXLONG) {
        exception(1100, nullptr, nullptr);
        c.shapefailed = true;
        return true;
    }
    data* extent = appendcell(c.shapecells, c.shapecount);
    ++c.shapecount;
    extent->Integer.type = INTEGER;
    extent->Integer.subtype = _NUMBER_;
    extent->Integer.number = static_cast<int32_t>(value);
    return true;
}

}  // namespace

// From the opening '(' or quote to the finished cell; false when the end of
// input came first (the constant is then released by the end of input).
bool compileconstant(compilation& c, int opener) {
    c.levels.reserve(1);  // refused, the opening byte is not yet read
    advance(c, 1);
    pointer* cell = newcell(c);
    c.levels.push_back({cell, static_cast<char>(opener)});
    openconstantlevel(cell);
    while (!c.levels.empty()) {
        bool going = c.inshape                       ? shapestep(c)
                     : c.levels.back().opener == '(' ? vectorstep(c)
                                                     : stringstep(c);
        if (!going) return false;
    }
    return true;
}

// Drops a constant under construction: every level still open, the
// innermost first, and the numbers of a shape.
void releaseconstant(compilation& c) {
    while (!c.levels.empty()) releaselevel(c);
    releaseshape(c);
}

}  // namespace scanner
