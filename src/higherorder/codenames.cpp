// codenames.cpp: code and names at run time: OPERATOR, AT, GET and DO.
//
// A value names a variable by its compact text (compact.h); a character
// vector by its characters as they stand. AT makes the address of the symbol,
// GET fetches the value behind an address or a name, DO fetches it and
// executes it as EXECUTE does.
#include <cstring>

#include "core/globals.h"
#include "core/operationtable.h"
#include "machine/machine.h"
#include "report/exception.h"
#include "storage/compact.h"
#include "storage/references.h"
#include "storage/symtab.h"
#include "storage/values.h"

namespace {

// The value cell of a name without a value, as GET gives it for an address.
pointer undefined() {
    pointer cell{};
    cell.rank = ADDRESS;
    return cell;
}

// The symbol the compact text of value names, found through the chain and
// created in the outermost table when missing. An address names its own name.
symbols* namedsymbol(level_state* running, const pointer* value) {
    char* name = value->rank == ADDRESS && value->shape_pointer
                     ? stringdup(reinterpret_cast<const char*>(value->shape_pointer))
                     : TOAddr(*value, 0);
    symbols* symbol = meaning(running->variables, name);
    if (symbol->name != name) releaseblock(name);
    return symbol;
}

// A cell of a stack at or below the top: the address of a local that has
// outlived its frame points above the top, or nowhere, and is refused.
bool livestackcell(const level_state* running, const pointer* cell) {
    for (unsigned context = 0; context < MAXCONTEXTS; ++context)
        if (cell >= &stack[context][0] && cell < &stack[context][MAXSTACK]) return cell <= running->sp;
    return false;
}

// The cell an address on the stack points at, looked up again as an address
// cell is when it was not bound under the current table; null after
// reporting 23.
pointer* addresstarget(level_state* running, pointer* address, pointer* pc) {
    pointer* target = reinterpret_cast<pointer*>(address->data_pointer);
    const char* name = reinterpret_cast<const char*>(address->shape_pointer);
    if (address->type_details & ISLOCAL) {
        if (!target || !livestackcell(running, target)) target = nullptr;
    } else if (name && (address->Named_Union.ConText != running->variables->symbol_table || !target)) {
        target = addresssymbol(running->variables, name, address->element.adverb)->address;
    }
    if (!target) exception(23, &running->sp, pc);
    return target;
}

// Replaces the top by the value of symbol: a copy with its references, or the
// empty vector when the name has no value. False when it has none.
bool fetchvalue(pointer* top, const symbols* symbol) {
    const pointer* cell = symbol->address;
    pointer value;
    if (!cell || cell->type_details == END) {
        emptyvector(&value);  // made before the operand goes, in case storage runs out
        dropreference(top);
        *top = value;
        return false;
    }
    value = *cell;
    takereference(&value);
    dropreference(top);
    *top = value;
    return true;
}

}  // namespace

/* OPERATOR: the function on top runs as soon as it is pushed from now on. A
 * code block shared with another holder is copied first, so that only this
 * value becomes an operator. */
void makeoperator(pointer** spp, pointer*, pointer*) {
    pointer* top = *spp;
    if (top->rank != FUNCTION || !top->data_pointer) return;
    if (blockcount(top->data_pointer) != 1) {
        data* copy = copyfun(top);
        pointer shared{};
        shared.rank = FUNCTION;
        shared.data_pointer = top->data_pointer;
        top->data_pointer = copy;
        dereferencefun(&shared);  // this value's hold on the shared block only
    }
    pointer* header = reinterpret_cast<pointer*>(top->data_pointer);
    header->type_details |= ISOPERATOR;
    top->type_details = header->type_details;
}

/* AT: the address of the variable the top's text names. A name whose second
 * character marks a kind ('.', '$', '_') is found through the chain; any other
 * is found or made in the basic table. */
cell_outcomes addressof(level_state* running, pointer* pc) {
    pointer* top = running->sp;
    char* name = TOAddr(*top, 0);
    symtabs* chain = running->variables;
    symbols* symbol;
    if (name[0] && (name[1] == '.' || name[1] == '$' || name[1] == '_')) {
        symbol = meaning(chain, name);
        if (symbol->name != name) releaseblock(name);
    } else if (isbintab(chain->basic_table)) {
        symbol = bintab(chain->basic_table, name);  // takes the name, or gives it back
    } else {
        symbol = hashtab(chain->basic_table, name);
        if (symbol->name != name) releaseblock(name);
    }
    if (!symbol->address) [[unlikely]] {
        exception(23, &running->sp, pc);
        return FAILED;
    }
    pointer address{};
    address.rank = ADDRESS;
    address.type_details = ISADDRESS;
    address.shape_pointer = reinterpret_cast<data*>(symbol->name);
    address.elements = static_cast<uint32_t>(std::strlen(symbol->name));
    address.data_pointer = reinterpret_cast<data*>(symbol->address);
    takereference(&address);  // the name and the value cell
    dropreference(top);
    *top = address;
    return FINISHED;
}

/* GET: the value behind an address, or behind the name a value gives. */
cell_outcomes getvalue(level_state* running, pointer* pc) {
    pointer* top = running->sp;
    if (top->rank != ADDRESS) {
        fetchvalue(top, namedsymbol(running, top));
        return FINISHED;
    }
    pointer* target = addresstarget(running, top, pc);
    if (!target) return FAILED;
    pointer value = target->type_details == END ? undefined() : *target;
    takereference(&value);
    dropreference(top);
    *top = value;
    return FINISHED;
}

/* DO: the value a name has, executed as EXECUTE executes its operand. A name
 * without a value leaves the empty vector and runs nothing. At level 0 the
 * name is held, with the operands below it that a text may take: when what
 * it names fails, they come back in place of the value it fetched. */
cell_outcomes doname(level_state* running, pointer* pc) {
    holdoperands(running, running->subframe, running->sp);
    if (!fetchvalue(running->sp, namedsymbol(running, running->sp))) {
        releaseoperands(running);
        return FINISHED;
    }
    const cell_outcomes outcome = executeinstruction(running, pc);
    if (outcome == FAILED) restoreheld(running);
    return outcome;
}
