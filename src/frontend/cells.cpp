// cells.cpp: the cell writers that every rule of the compiler shares: the
// cell a rule writes and its placing in the current area, operation cells,
// definition markers, and the jump that abandons a compilation.
#include <cstring>

#include "frontend/compilation.h"
#include "frontend/fill.h"
#include "report/exception.h"
#include "storage/references.h"
#include "storage/symtab.h"

uint8_t quenth_op;

namespace scanner {

/*
 * Cells. newcell gives the cell a rule is to write: the cursor's, or the
 * area's overflow cell when no room is left; finish places it (both inline in
 * compilation.h).
 */

// BREAK and a nesting deeper than the compiler can hold (807, reported
// first) end the compilation: fill's recovery point releases what was left
// incomplete.
void abandoncompilation() { errorjump(-1); }

// The byte goes with the program it would have changed: what follows it is
// passed over to the end mark as the rest of that program.
void refusebyte(compilation& c) {
    advance(c, 1);
    exception(12, nullptr, nullptr);
    abandoncompilation();
}

pointer* areastart(const compilation& c) {
    return c.definitions.empty() ? c.instructions : c.definitions.back().instructions;
}

// A cell that finish could not place: a program longer than its area is
// reported once, and the cells beyond it are dropped until the end mark.
void overflow(compilation& c, pointer* cell) {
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

// The user-name cell of a word that the scope chain gives a meaning: out of
// the way of the operation cells.
[[gnu::noinline]] static pointer* usernamecell(compilation& c, symbols* found) {
    pointer* cell = newcell(c);
    cell->rank = VARIABLE;
    cell->type_details = ISVARIABLE | ISOPERATOR;
    holdblock(found->name);
    settext(cell, found->name);
    cell->elements = static_cast<uint32_t>(std::strlen(found->name));
    cell->element.adverb = 1;
    symbols* table = currenttable(c);
    holdblock(table);
    cell->Named_Union.ConText = table;
    cell->data_pointer = reinterpret_cast<data*>(found->address);
    holdblock(cell->data_pointer);
    return cell;
}

// An operation cell, or the user-name cell of a word that the scope chain
// gives a meaning; lookup is the word looked up, text the cell's text, and
// shared, when given, a permanent string of that text for the cell to hold.
pointer* opercell(compilation& c, const char* lookup, const char* text, uint16_t token, char* shared) {
    if (!quenth_op && c.chain)
        if (symbols* found = checkmeaning(c.chain, lookup)) [[unlikely]]
            return usernamecell(c, found);
    pointer* cell = newcell(c);
    quenth_op = 0;
    cell->rank = OPERATOR;
    cell->type_details = ISOPERATOR;
    settext(cell, shared ? shared : stringdup(text));
    cell->element.operator_.verb = token;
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

}  // namespace scanner
