// listing.cpp: the listing of names (VARIABLES, FUNCTIONS) and the variable
// writer (SAVE, REMEMBER).
#include "io/listing.h"

#include <cstring>
#include <vector>

#include "report/exception.h"
#include "report/printer.h"
#include "storage/references.h"
#include "storage/symtab.h"
#include "storage/values.h"

namespace {

bool hasvalue(const symbols* symbol) {
    return symbol->name && symbol->name[0] && symbol->address && symbol->address->type_details != END;
}

// Calls visit(symbol) for every symbol of the table that has a value, in the
// table's order.
template <typename Visit>
void eachsymbol(symbols* table, Visit&& visit) {
    if (isbintab(table)) {
        // In key order, without recursion: the tree may be deep in no case
        // (it is balanced), but a plain stack keeps the walk simple.
        std::vector<symbols*> path;
        for (symbols* node = table->right; node || !path.empty();) {
            while (node) {
                path.push_back(node);
                node = node->left;
            }
            node = path.back();
            path.pop_back();
            if (node->type == AVLSYMBOL && hasvalue(node)) visit(node);
            node = node->right;
        }
        return;
    }
    for (uint32_t bucket = 0; bucket < HASHBUCKETS; ++bucket)
        for (symbols* node = &table[bucket]; node && node->name && node->name[0]; node = node->right)
            if (hasvalue(node)) visit(node);
}

// A character vector of the name, complete before it is handed out.
pointer* namevector(const char* name) {
    const uint32_t length = static_cast<uint32_t>(std::strlen(name));
    auto* holder = static_cast<pointer*>(getblock(sizeof(pointer)));
    try {
        holder->shape_pointer = vectorshape(length);
        holder->data_pointer = static_cast<data*>(getblock(length * sizeof(data)));
    } catch (const ErrorJump&) {
        releaseblock(holder->shape_pointer);
        freeblock(holder);
        throw;
    }
    holder->rank = VECTOR;
    holder->type_details = ISVECTOR | HASASCII;
    holder->element.depth = 1;
    holder->elements = length;
    for (uint32_t i = 0; i < length; ++i) {
        holder->data_pointer[i].Ascii.type = ASCII;
        holder->data_pointer[i].Ascii.character = static_cast<unsigned char>(name[i]);
    }
    return holder;
}

}  // namespace

int list_symbols(pointer** spp, symbols* symbol_table, char type) {
    pointer* top = *spp;
    if (!symbol_table) return 0;
    std::vector<const char*> names;
    eachsymbol(symbol_table, [&](symbols* symbol) {
        if (symbol->name[0] == type) names.push_back(symbol->name);
    });
    if (names.empty()) return 0;

    // The vector is built aside and put on top whole, so that a jump for
    // exhausted storage leaves the top as it was.
    const uint32_t count = static_cast<uint32_t>(names.size());
    data* cells = static_cast<data*>(getblock(count * sizeof(data)));
    data* shape = nullptr;
    pointer result{};
    result.rank = VECTOR;
    result.type_details = ISVECTOR | STRUCTURED;
    result.element.depth = 2;
    result.elements = 0;
    result.data_pointer = cells;
    try {
        shape = vectorshape(count);
        for (const char* name : names) {
            data& cell = cells[result.elements];
            cell.Subarray.type = SUBARRAY;
            cell.Subarray.pointer = namevector(name);
            ++result.elements;
        }
    } catch (const ErrorJump&) {
        releaseblock(shape);
        dereferencepoint(&result);
        throw;
    }
    result.shape_pointer = shape;
    dereferencepoint(top);
    *top = result;
    return static_cast<int>(count);
}

// A name holding the byte 3, which would end its quoted form, is written as
// the text of its characters, which AT turns into the address: no byte of a
// name is ever read as program text.
static bool namedbytext(const char* name) { return std::strchr(name, '\x03') != nullptr; }

void writeassignment(FILE* file, const char* name) {
    if (namedbytext(name)) {
        writetext(file, name, std::strlen(name));
        std::fputs(" AT SET\n", file);
        return;
    }
    const bool prefixed = name[0] == '_' || name[0] == '.' || name[0] == '$' || name[0] == '%';
    std::fprintf(file, " @\x02%s%s\x03 SET\n", prefixed ? "_" : "", name);
}

void remember(FILE* file, symtabs* st) {
    std::vector<symbols*> written;
    for (symtabs* record = st; record; record = record->previous_table) {
        symbols* table = record->symbol_table;
        if (!table || isbintab(table)) continue;
        bool again = false;
        for (symbols* done : written) again = again || done == table;
        if (again) continue;
        written.push_back(table);
        unsigned counter = 0;
        int cells = 0;
        eachsymbol(table, [&](symbols* symbol) {
            // A program holds no more cells than the compiler's area.
            const int needed = structuredcells(*symbol->address) + (namedbytext(symbol->name) ? 3 : 2);
            if (needed > PROGRAMCELLS) exceptionjump(994);
            if (cells + needed > PROGRAMCELLS) {
                std::fputs(".\n", file);
                counter = 0;
                cells = 0;
            }
            cells += needed;
            {
                const printmark marked;
                disass(file, "", *symbol->address, 0, 1);
            }
            writeassignment(file, symbol->name);
            if (counter >= 256) {
                std::fputs(".\n", file);
                counter = 0;
                cells = 0;
            } else {
                ++counter;
            }
        });
    }
    std::fputs(".\n", file);
}
