// names.cpp: names, addresses, labels and numbered locals.
//
// Every word that is no keyword, number or constant is a name. Its prefix
// chooses where it lives: `_` global, `$` and `.` private to the level being
// compiled (the program or the innermost open definition), none the basic
// table; `%` defines a label and `&` a numbered local. After `@` the same
// forms (and a name quoted between the bytes 2 and 3) compile to addresses.
//
// Name cells keep their name as a counted string of their own: a copy, or the
// symbol's name with one reference taken, so that a name cell never points at
// a string that a FORGET has released.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/globals.h"
#include "core/tokens.h"
#include "frontend/compilation.h"
#include "report/exception.h"
#include "report/printer.h"
#include "storage/references.h"
#include "storage/symtab.h"
#include "storage/values.h"

namespace scanner {

namespace {

bool infunction(const compilation& c) { return !c.definitions.empty(); }

symbols* basictable(const compilation& c) { return c.chain ? c.chain->basic_table : nullptr; }

// Finds or inserts name in table. A new symbol takes over the copy made here;
// for a name that exists already bintab releases the copy and hashtab leaves
// it to the caller.
symbols* insert(symbols* table, const std::string& name) {
    if (!table) return nullptr;
    char* copy = stringdup(name.c_str());
    if (isbintab(table)) return bintab(table, copy);
    symbols* symbol = hashtab(table, copy);
    if (!symbol || symbol->name != copy) releaseblock(copy);
    return symbol;
}

// The first $ . or % name of a level pushes a private scope over an empty
// balanced table; the level's later such names use it.
void privatescope(compilation& c) {
    symtabs* start = infunction(c) ? c.definitions.back().symstackframe : c.variables;
    if (c.chain != start || !c.chain) return;
    symbols* table = makebintab();
    try {
        c.chain = pushtable(c.chain, table);
    } catch (...) {
        releasetable(table);
        throw;
    }
    releasetable(table);  // the scope record holds it now, and each cell compiled under it
    if (infunction(c)) {
        c.definitions.back().privatescope = c.chain;
    } else {
        ++c.toplevelscopes;
    }
}

// Whether a name is known in the scopes of the definitions being compiled:
// searched down to the private table of the outermost one, or through the
// whole chain when that one has pushed none.
symbols* lookup(compilation& c, const std::string& name) {
    if (!c.chain) return nullptr;
    symtabs* outermost = c.definitions.front().privatescope;
    return outermost ? checksym_until(c.chain, name.c_str(), outermost->symbol_table)
                     : checkmeaning(c.chain, name.c_str());
}

// Records, for the ASSIGN or SET that will take the address just compiled,
// whether it may change a global name (1) or not (0); popvarstack reads it
// back. A record deeper than varstack is 808.
void pushvarstack(compilation& c, unsigned char global) {
    if (c.varsp >= sizeof c.varstack) {
        exception(808, nullptr, nullptr);
        return;
    }
    c.varstack[c.varsp++] = global;
}

char* sharedname(symbols* symbol, const std::string& name) {
    if (symbol && symbol->name) {
        holdblock(symbol->name);
        return symbol->name;
    }
    return stringdup(name.c_str());
}

// A name, address or label cell bound to slot (none for an unbound one).
pointer* namecell(compilation& c, int32_t rank, uint32_t details, char* name, uint16_t kind,
                  symbols* symbol) {
    pointer* cell = newcell(c);
    cell->rank = rank;
    cell->type_details = details;
    settext(cell, name);
    cell->elements = static_cast<uint32_t>(std::strlen(name));
    cell->element.adverb = kind;
    symbols* table = currenttable(c);
    holdblock(table);
    cell->Named_Union.ConText = table;
    cell->data_pointer = symbol ? reinterpret_cast<data*>(symbol->address) : nullptr;
    holdblock(cell->data_pointer);
    return cell;
}

size_t identifier(compilation& c, size_t offset) {
    int first = peek(c, offset);
    if (!letterbyte(first) && first != '_') return 0;
    size_t length = 1;
    for (int byte = peek(c, offset + 1); letterbyte(byte) || digitbyte(byte) || byte == '_';
         byte = peek(c, offset + length))
        ++length;
    return length;
}

// A label: its symbol holds the label cell's place in the program or body
// being compiled (counted from 0) plus 2.
void labeldefinition(compilation& c, const std::string& name) {
    privatescope(c);
    symbols* symbol = insert(currenttable(c), name);
    pointer* cell = newcell(c);
    if (symbol && symbol->address) {
        pointer place;
        integerscalar(&place, static_cast<int32_t>(c.pc - areastart(c)) + 2);
        pointer* value = symbol->address;
        dereferencepoint(value);
        *value = place;
    }
    cell->rank = OPERATOR;
    cell->type_details = ISOPERATOR;
    settext(cell, sharedname(symbol, name));
    cell->element.operator_.verb = NOOP;
    finish(c, cell);
}

// The cell of an address form: prefix '_', '$', '.', '%' or 0 for none.
void addresscell(compilation& c, char prefix, const std::string& name) {
    pointer* cell = nullptr;
    switch (prefix) {
    case '_': {
        symbols* symbol = nullptr;
        if (infunction(c)) {
            mark(c, GLOBAL);
            symbol = lookup(c, name);
            pushvarstack(c, symbol ? 0 : 1);
        }
        cell = namecell(c, ADDRESS, ISADDRESS, stringdup(name.c_str()), SAIG, symbol);
        break;
    }
    case '$': {
        privatescope(c);
        symbols* symbol = nullptr;
        if (infunction(c)) {
            symbol = lookup(c, name);
            pushvarstack(c, 0);
        }
        cell = namecell(c, ADDRESS, ISADDRESS, stringdup(name.c_str()), SAIL, symbol);
        break;
    }
    case '.': {
        if (infunction(c)) pushvarstack(c, 0);
        privatescope(c);
        symbols* symbol = insert(currenttable(c), name);
        cell = namecell(c, ADDRESS, ISADDRESS, sharedname(symbol, name), SLIL, symbol);
        break;
    }
    case '%': {
        privatescope(c);
        std::string label = "%" + name;
        symbols* symbol = insert(currenttable(c), label);
        cell = namecell(c, LABEL, ISADDRESS, sharedname(symbol, label), 1, symbol);
        break;
    }
    default: {
        if (infunction(c)) {
            pushvarstack(c, 1);
            mark(c, GLOBAL);
        }
        symbols* symbol = insert(basictable(c), name);
        cell = namecell(c, ADDRESS, ISADDRESS | ISOPERATOR, sharedname(symbol, name), SGIG, symbol);
        break;
    }
    }
    finish(c, cell);
}

// Whether byte ends an unprefixed name (and is scanned again). After '@'
// the '!' is no terminator.
bool endsname(int byte, bool address) {
    return byte == ENDOFINPUT || byte == 0 || byte == 0x03 || byte == '\t' || byte == '\n' || byte == '\r' ||
           byte == ' ' || byte == '.' || byte == ';' || (byte == '!' && !address);
}

// An unprefixed name runs from its first byte up to a terminator, which is
// scanned again. The bytes '"', '(', ')' and '|' end no name and belong to
// none: one inside a name refuses the program. The rest of the name goes
// with it, such bytes included, so that the recovery, which passes over
// the program from the name's terminator, opens no comment, constant or
// string inside the name.
std::string unprefixedname(compilation& c, bool address) {
    std::string name(1, static_cast<char>(peek(c, 0)));
    advance(c, 1);
    for (;;) {
        int byte = peek(c, 0);
        if (endsname(byte, address)) break;
        if (byte == '"' || byte == '(' || byte == ')' || byte == '|') {
            while (!endsname(peek(c, 0), address)) advance(c, 1);
            exception(12, nullptr, nullptr);
            abandoncompilation();
        }
        name += static_cast<char>(byte);
        advance(c, 1);
    }
    return name;
}

// Whether a word is now a name of the user's in context 0, for the printer:
// one the compiler would read in place of the built-in word.
bool givenmeaning(const char* word) { return variables[0] && checkmeaning(variables[0], word); }
const bool usernamesknown = (isusername = givenmeaning, true);

// A name quoted between the bytes 2 and 3 outside an address: a name of the
// user's whatever its spelling, a built-in word's included, bound to the
// symbol the scopes give it, or else to one of the basic table. Its cell is
// that of a word the scopes give a meaning. The bytes at c's position are
// the 2, the name and the 3 (true), or end before the 3 (false: the rest of
// the input is passed over).
bool quotedname(compilation& c) {
    size_t at = 1;
    for (int byte; (byte = peek(c, at)) != 0x03; ++at)
        if (byte == ENDOFINPUT) {
            advance(c, at);
            return false;
        }
    consume(c, at + 1);
    std::string name = c.word.substr(1, at - 1);
    symbols* symbol = c.chain ? checkmeaning(c.chain, name.c_str()) : nullptr;
    if (!symbol) symbol = insert(basictable(c), name);
    finish(c, namecell(c, VARIABLE, ISVARIABLE | ISOPERATOR, sharedname(symbol, name), 1, symbol));
    return true;
}

}  // namespace

size_t matchprefixedname(compilation& c, size_t offset) {
    int prefix = peek(c, offset);
    if (!prefixedstart(prefix)) return 0;
    size_t length = identifier(c, offset + 1);
    return length ? length + 1 : 0;
}

void compileprefixedname(compilation& c, size_t length) {
    consume(c, length);
    char prefix = c.word[0];
    std::string name = c.word.substr(1);
    pointer* cell = nullptr;
    switch (prefix) {
    case '_':
    case '$': {
        if (prefix == '$') privatescope(c);
        symbols* symbol = nullptr;
        if (infunction(c)) {
            symbol = lookup(c, name);
            pushvarstack(c, symbol ? 0 : 1);
            if (!symbol) mark(c, GLOBAL);
        }
        cell = namecell(c, VARIABLE, ISVARIABLE, stringdup(name.c_str()), prefix == '_' ? SAIG : SAIL,
                        prefix == '$' ? symbol : nullptr);
        break;
    }
    case '.': {
        privatescope(c);
        symbols* symbol = insert(currenttable(c), name);
        cell = namecell(c, VARIABLE, ISVARIABLE, sharedname(symbol, name), 1, symbol);
        break;
    }
    default:
        labeldefinition(c, c.word);
        return;
    }
    finish(c, cell);
}

void compilename(compilation& c) {
    if (peek(c, 0) == 0x02) {
        quotedname(c);
        return;
    }
    c.word = unprefixedname(c, false);
    if (infunction(c)) mark(c, GLOBAL);
    symbols* symbol = insert(basictable(c), c.word);
    finish(c, namecell(c, VARIABLE, ISVARIABLE | ISOPERATOR, sharedname(symbol, c.word), SGIG, symbol));
}

// After '@': one address form. A newline before it is skipped.
bool compileaddress(compilation& c) {
    int byte;
    while ((byte = peek(c, 0)) == '\n') advance(c, 1);
    if (byte == ENDOFINPUT) return false;
    if (size_t length = matchprefixedname(c, 0)) {
        consume(c, length);
        addresscell(c, c.word[0], c.word.substr(1));
        return true;
    }
    if (size_t length = matchlocal(c, 0)) {
        compilelocal(c, length, true);
        return true;
    }
    if (byte == 0x02) {
        size_t at = 1;
        int close;
        while ((close = peek(c, at)) != 0x03) {
            if (close == ENDOFINPUT) {
                advance(c, at);
                return false;
            }
            ++at;
        }
        consume(c, at + 1);
        std::string name = c.word.substr(1, at - 1);
        char prefix = 0;
        if (!name.empty() && (name[0] == '_' || name[0] == '$' || name[0] == '.')) {
            prefix = name[0];
            name.erase(0, 1);
        }
        addresscell(c, prefix, name);
        return true;
    }
    c.word = unprefixedname(c, true);
    addresscell(c, 0, c.word);
    return true;
}

size_t matchlocal(compilation& c, size_t offset) {
    if (!localstart(peek(c, offset))) return 0;
    size_t at = offset + 1;
    int sign = peek(c, at);
    if (sign == '-' || sign == 0xAF) ++at;
    size_t digits = countdigits(c, at);
    return digits ? at + digits - offset : 0;
}

// A numbered local holds its number less one. Its number is read as written:
// a high minus is not converted, so "&" 0xAF 5 is local 0.
void compilelocal(compilation& c, size_t length, bool address) {
    consume(c, length);
    long long n = std::strtoll(c.word.c_str() + 1, nullptr, 10);
    if (n > MAXLONG) n = MAXLONG;
    if (n < -MAXLONG) n = -MAXLONG;
    if (address && infunction(c)) pushvarstack(c, 0);
    data* index = integerblock(1, static_cast<int32_t>(n - 1));
    pointer* cell = newcell(c);
    cell->rank = address ? LOCAL_ADDRESS : LOCAL_VARIABLE;
    cell->type_details = address ? ISLOCAL | ISADDRESS : ISVARIABLE | ISLOCAL;
    cell->elements = 1;
    cell->data_pointer = index;
    if (c.funcvars == 0) {
        exception(151, nullptr, cell);
    } else if (n > 0 && n > c.funcvars) {
        exception(152, nullptr, cell);
    } else if (n <= 0) {
        exception(150, nullptr, cell);
    }
    finish(c, cell);
}

void popvarstack(compilation& c) {
    if (c.varsp == 0) return;
    if (c.varstack[--c.varsp] == 1 && infunction(c)) mark(c, GLOBALCHANGE);
}

}  // namespace scanner
