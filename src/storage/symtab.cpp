// symtab.cpp: symbol tables (AVL and hash) and the scope chain over them.
//
// See symtab.h for the layout of the tables and who owns which block.
#include "storage/symtab.h"

#include <climits>
#include <cstdlib>

#include "storage/references.h"

symbols fixedsyms[8];

namespace {

// The empty name of every empty node and of the initial AVL root: one string,
// shared by all tables and never released. It is a permanent counted block, so
// that a holder may take or drop references on it like on any other name.
struct {
    int32_t count = -1;
    int32_t zero = 0;
    char text[8] = {};
} emptynameblock;

char* emptyname() { return emptynameblock.text; }

bool isempty(const char* name) { return name == nullptr || name[0] == '\0'; }

// The row of system-variable cells set up by setupsystemvariables, or none.
pointer* systemvariables = nullptr;

pointer* newvaluecell() {
    auto* cell = static_cast<pointer*>(getblock(sizeof(pointer)));
    cell->rank = ADDRESS;   // undefined: type_details 0, everything else 0
    return cell;
}

// The one symbol of the empty name (see symtab.h), with a permanent value cell
// of its own, so that finding it never allocates.
struct {
    int32_t count = -1;
    int32_t zero = 0;
    pointer cell = {ADDRESS, 0, nullptr, {}, 0, {}, nullptr};
} emptycellblock;

symbols emptysymbol = {0, 0, nullptr, nullptr, emptynameblock.text, &emptycellblock.cell};

symbols* theemptysymbol() { return &emptysymbol; }

// ---------------------------------------------------------------------------
// Hashing. Two 8-bit Pearson states over the name and its terminating NUL;
// the bucket is their concatenation.

constexpr unsigned char rand8[256] = {
    131, 127, 112, 67, 241, 22, 74, 191, 121, 220, 205, 130, 162, 152, 139, 44,
    237, 249, 50, 87, 137, 36, 54, 202, 156, 113, 145, 136, 254, 15, 7, 110,
    82, 132, 184, 134, 128, 27, 31, 11, 72, 12, 5, 122, 99, 142, 159, 154,
    89, 124, 55, 203, 13, 195, 83, 210, 91, 84, 255, 193, 58, 148, 126, 86,
    179, 138, 192, 143, 26, 30, 185, 120, 246, 68, 151, 80, 140, 242, 176, 70,
    114, 201, 173, 232, 71, 4, 155, 209, 163, 92, 97, 189, 129, 119, 64, 248,
    60, 240, 211, 66, 125, 197, 45, 216, 160, 96, 161, 77, 81, 228, 186, 244,
    65, 178, 194, 42, 3, 208, 164, 167, 105, 25, 213, 118, 117, 214, 146, 123,
    20, 9, 188, 238, 230, 10, 190, 111, 247, 23, 175, 38, 206, 174, 59, 0,
    37, 231, 40, 168, 165, 109, 251, 46, 243, 85, 225, 106, 171, 239, 212, 234,
    235, 48, 217, 73, 166, 200, 104, 252, 75, 229, 39, 250, 116, 24, 52, 135,
    57, 88, 62, 215, 150, 157, 8, 33, 226, 69, 182, 29, 141, 183, 227, 187,
    253, 180, 47, 103, 28, 102, 19, 43, 78, 35, 51, 147, 34, 221, 153, 233,
    90, 177, 98, 198, 245, 16, 41, 204, 172, 61, 144, 63, 207, 94, 101, 2,
    17, 158, 6, 18, 32, 115, 133, 49, 224, 21, 170, 169, 76, 1, 108, 236,
    149, 223, 199, 53, 222, 219, 218, 56, 79, 181, 107, 95, 100, 93, 14, 196,
};

// The fixed symbol a name stands for ("#IO", "#CT"), or none.
symbols* fixedsymbolfor(const char* name) {
    if (name[0] != '#') return nullptr;
    if (stringcmp(name + 1, "IO")) return &fixedsyms[QUADIO];
    if (stringcmp(name + 1, "CT")) return &fixedsyms[QUADCT];
    return nullptr;
}

bool isfixedsymbol(const symbols* symbol) {
    return symbol >= fixedsyms && symbol < fixedsyms + 8;
}

// A name given a symbol sets its bit of namestarts (symtab.h).
void notename(const char* name) {
    if (!name || !*name) return;
    const size_t start = namestart(name);
    namestarts[start >> 6] |= uint64_t(1) << (start & 63);
}

// The fixed-name rule: the fixed symbol of the slot stands for the context's
// cell. The cell's header is permanent (setupsystemvariables), so the
// references that addresses take on it never reach anything, and the cell
// itself is never forgotten; no reference is taken on the value it holds,
// which an assignment to the name must be able to free like any other. The
// symbol keeps the name it was first bound with, and a later caller's string
// stays with the caller, as for any name found: compiled cells may use an
// earlier string without a count, so none is ever dropped here.
symbols* bindfixed(symbols* symbol, char* name) {
    pointer* cell = systemvariables + (symbol - fixedsyms);
    if (symbol->address != cell) {
        notename(name);
        symbol->name = name;
        symbol->address = cell;
    }
    return symbol;
}

// Walks the chain of name's bucket; returns the symbol, or the empty node that
// ends the chain (found false).
symbols* walkbucket(symbols* table, const char* name, bool& found) {
    symbols* node = &table[hashbucket(name)];
    while (!isempty(node->name)) {
        if (stringcmp(node->name, name)) {
            found = true;
            return node;
        }
        node = node->right;
    }
    found = false;
    return node;
}

// AVL insertion works on both sides alike: link(side, node) is the left link
// for the side -1 and the right one for +1.
symbols*& link(int side, symbols* node) { return side < 0 ? node->left : node->right; }

}  // namespace

uint32_t hashbucket(const char* name) {
    const auto* byte = reinterpret_cast<const unsigned char*>(name);
    unsigned h1 = byte[0];
    unsigned h2 = (byte[0] + 1u) & 0xFF;
    if (byte[0] != 0) {
        do {
            ++byte;
            h1 = rand8[h1 ^ *byte];
            h2 = rand8[h2 ^ *byte];
        } while (*byte != 0);
    }
    return h1 * 256 + h2;
}

int strcomp(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const signed char*>(a);
    const auto* y = reinterpret_cast<const signed char*>(b);
    while (*x != 0 && *x == *y) {
        ++x;
        ++y;
    }
    // A name sorts before every longer name that it begins, whatever the sign
    // of the next byte of the longer one.
    if (*x == 0) return *y == 0 ? 0 : -1;
    if (*y == 0) return 1;
    return *x - *y;
}

int stringcmp(const char* a, const char* b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b ? 1 : 0;
}

symbols* makebintab() {
    auto* root = static_cast<symbols*>(getblock(sizeof(symbols)));
    root->type = AVLHEAD;
    root->name = emptyname();
    symbols* head;
    try {
        head = static_cast<symbols*>(getblock(sizeof(symbols)));
    } catch (...) {
        freeblock(root);
        throw;
    }
    head->type = AVLHEAD;
    head->name = emptyname();
    head->right = root;
    return head;
}

symbols* checkbin(symbols* head, const char* name) {
    if (isempty(name)) return nullptr;  // the empty name lives in no table
    symbols* node = head->right;
    while (node) {
        int order = strcomp(name, node->name);
        if (order == 0) return node;
        node = order < 0 ? node->left : node->right;
    }
    return nullptr;
}

symbols* bintab(symbols* head, char* name) {
    if (isempty(name)) {
        symbols* symbol = theemptysymbol();
        releaseblock(name);
        return symbol;
    }

    // Search from the root, remembering the last node on the path that is
    // tipped (the only place a rotation can be needed) and its parent.
    symbols* parent = head;
    symbols* tipped = head->right;
    symbols* node = tipped;
    symbols** hang;
    for (;;) {
        int order = strcomp(name, node->name);
        if (order == 0) {
            releaseblock(name);
            return node;
        }
        hang = order < 0 ? &node->left : &node->right;
        symbols* next = *hang;
        if (!next) break;
        if (next->balance != 0) {
            parent = node;
            tipped = next;
        }
        node = next;
    }

    // The new leaf, complete before it is hung into the tree. A tree that
    // cannot grow gives the name back, as a found one does.
    pointer* cell = nullptr;
    symbols* added;
    try {
        cell = newvaluecell();
        added = static_cast<symbols*>(getblock(sizeof(symbols)));
    } catch (...) {
        if (cell) freeblock(cell);
        releaseblock(name);
        throw;
    }
    added->type = AVLSYMBOL;
    notename(name);
    added->name = name;
    added->address = cell;
    *hang = added;

    // Every node below the tipped one on the path was balanced; each now tips
    // toward the new leaf.
    int side = strcomp(name, tipped->name) < 0 ? -1 : 1;
    symbols* child = link(side, tipped);
    for (node = child; node != added;) {
        int step = strcomp(name, node->name) < 0 ? -1 : 1;
        node->balance = static_cast<int16_t>(step);
        node = link(step, node);
    }

    // The tipped node: balanced now, or tipped the new way, or (already tipped
    // that way) rotated with its child.
    if (tipped->balance == 0) {
        tipped->balance = static_cast<int16_t>(side);
        return added;
    }
    if (tipped->balance == -side) {
        tipped->balance = 0;
        return added;
    }
    symbols* top;
    if (child->balance == side) {
        // Single rotation: the child rises over the tipped node.
        top = child;
        link(side, tipped) = link(-side, child);
        link(-side, child) = tipped;
        tipped->balance = 0;
        child->balance = 0;
    } else {
        // Double rotation: the child's inner child rises over both.
        top = link(-side, child);
        link(-side, child) = link(side, top);
        link(side, top) = child;
        link(side, tipped) = link(-side, top);
        link(-side, top) = tipped;
        tipped->balance = static_cast<int16_t>(top->balance == side ? -side : 0);
        child->balance = static_cast<int16_t>(top->balance == -side ? side : 0);
        top->balance = 0;
    }
    // The rotated subtree's new top takes the tipped node's place.
    if (tipped == parent->right)
        parent->right = top;
    else
        parent->left = top;
    return added;
}

symbols* makehashtab() {
    // A bucket head with no name is an empty node like one with the empty
    // name: the zero-filled block is a table of empty buckets as it is, and its
    // pages are touched only as names arrive, which keeps start-up fast.
    return static_cast<symbols*>(getblock(HASHBUCKETS * sizeof(symbols)));
}

symbols* checkhash(symbols* table, const char* name) {
    if (isempty(name)) return theemptysymbol();
    bool found;
    symbols* node = walkbucket(table, name, found);
    return found ? node : nullptr;
}

symbols* hashtab(symbols* table, char* name) {
    if (isempty(name)) return theemptysymbol();
    if (systemvariables) {
        if (symbols* fixed = fixedsymbolfor(name)) return bindfixed(fixed, name);
    }
    bool found;
    symbols* node = walkbucket(table, name, found);
    if (found) return node;

    // The empty node ending the chain becomes the symbol, and a new empty
    // node ends the chain; both blocks are made before the chain changes. A
    // table that cannot grow releases the caller's reference on the name, as
    // the new symbol would have taken it over.
    pointer* cell = nullptr;
    symbols* end;
    try {
        cell = newvaluecell();
        end = static_cast<symbols*>(getblock(sizeof(symbols)));
    } catch (...) {
        if (cell) freeblock(cell);
        releaseblock(name);
        throw;
    }
    end->name = emptyname();
    node->type = HASHNODE;
    notename(name);
    node->name = name;
    node->address = cell;
    node->right = end;
    return node;
}

void setupsystemvariables(pointer* quads) {
    struct slot {
        uint32_t index;
        const char* name;
        uint32_t kind;
        uint32_t type;
        uint16_t subtype;
    };
    static constexpr slot slots[] = {
        {QUADIO, "#IO", HASINTEGER, INTEGER, _NUMBER_},
        {QUADCT, "#CT", HASREAL, REAL, _LOGICAL_},
    };
    for (const slot& s : slots) {
        pointer* cell = quads + s.index;
        // The header: the last two words of the slot before.
        reinterpret_cast<int32_t*>(cell)[-2] = -1;
        reinterpret_cast<int32_t*>(cell)[-1] = 0;
        auto* value = static_cast<data*>(getblock(sizeof(data)));
        char* name = stringdup(s.name);
        holdblock(name);        // held by the cell and by the fixed symbol
        value->head.type = s.type;
        value->head.subtype = s.subtype;
        value->head.subdetail = NAMED;
        if (s.type == INTEGER) {
            value->Integer.number = 1;
            value->Integer.name_pointer = name;
        } else {
            value->Real.number = 1e-15;
            value->Real.name_pointer = name;
        }
        *cell = pointer{};
        cell->rank = SCALAR;
        cell->type_details = ISSCALAR | s.kind;
        cell->elements = 1;
        cell->data_pointer = value;
        systemvariables = quads;
        bindfixed(&fixedsyms[s.index], name);
    }
}

// ---------------------------------------------------------------------------
// Scopes.

symtabs* makemeaning(symbols* table) {
    auto* pair = static_cast<symtabs*>(getblock(2 * sizeof(symtabs)));
    symtabs* global = &pair[0];
    symtabs* basic = &pair[1];
    *global = {table, -1, basic, table};
    *basic = {table, -1, nullptr, table};
    return global;
}

symtabs* pushtable(symtabs* chain, symbols* table) {
    if (chain && chain->symbol_table == table) {
        if (chain->refcounter >= 0) ++chain->refcounter;
        return chain;
    }
    auto* record = static_cast<symtabs*>(getblock(sizeof(symtabs)));
    *record = {table, 1, chain, chain ? chain->basic_table : table};
    holdblock(table);
    return record;
}

symtabs* poptable(symtabs* chain) {
    if (!chain) return chain;
    // A permanent record only sinks further below -1 and is never popped.
    if (chain->refcounter != INT32_MIN) --chain->refcounter;
    if (chain->refcounter != 0) return chain;
    symtabs* below = chain->previous_table;
    symbols* table = chain->symbol_table;
    const bool last = blockcount(chain) == 1;
    if (last && table) {
        if (isbintab(table))
            binwipe(table);
        else
            hashwipe(table);
    }
    releaseblock(chain);
    if (last) releasetable(table);
    return below;
}

symbols* getsymandtab(symtabs* chain, const char* name, symbols** place, symbols* stop) {
    symbols* ended = nullptr;
    for (symtabs* record = chain; record; record = record->previous_table) {
        symbols* table = record->symbol_table;
        ended = table;
        if (table) {
            symbols* found = isbintab(table) ? checkbin(table, name) : checkhash(table, name);
            if (found) {
                if (place) *place = table;
                return found;
            }
            if (table == stop) break;
        }
    }
    if (place) *place = ended;
    return nullptr;
}

symbols* meaning(symtabs* chain, char* name) {
    symbols* place = nullptr;
    symbols* found = getsymandtab(chain, name, &place, chain->basic_table);
    if (found) return found;
    if (!place) place = chain->basic_table;
    return isbintab(place) ? bintab(place, name) : hashtab(place, name);
}

symbols* lookupmeaning(symtabs* chain, const char* name) {
    return getsymandtab(chain, name, nullptr, chain ? chain->basic_table : nullptr);
}

symbols* checksym_until(symtabs* chain, const char* name, symbols* stop) {
    return getsymandtab(chain, name, nullptr, stop);
}

// ---------------------------------------------------------------------------
// Forgetting and wiping.

void forgetbin(symbols*) {}

void forgethash(symbols* symbol) {
    if (!symbol || isempty(symbol->name)) return;
    // An AVL node never leaves its tree (the bucket surgery below would break
    // it), and the system variables always exist.
    if (inavltable(symbol) || isfixedsymbol(symbol)) return;

    // The value cell leaves the table undefined: compiled name and address
    // cells that hold it find it so (error 23) and keep it until they go.
    pointer* cell = symbol->address;
    pointer value{};
    if (cell) {
        value = *cell;
        *cell = pointer{};
        cell->rank = ADDRESS;
    }
    releaseblock(symbol->name);

    // Close the chain over the gap: the neighbour's contents move into this
    // node, and the neighbour's node is freed.
    symbols* next = symbol->right;
    symbol->name = next->name;
    symbol->address = next->address;
    symbol->right = next->right;
    freeblock(next);

    // The value goes last, when the table is whole again: its release may
    // free code whose remembered results are forgotten in turn.
    releaseblock(cell);
    dereferencepoint(&value);
}

void binwipe(symbols*) {}

namespace {

// What a symbol of a table at its last hold gives back: its value, its value
// cell (freed unless a code cell or an address still holds it, which then
// finds it undefined) and its name.
void givebacksymbol(symbols* node) {
    if (pointer* cell = node->address) {
        dereferencepoint(cell);
        *cell = pointer{};
        cell->rank = ADDRESS;
        releaseblock(cell);
    }
    releaseblock(node->name);
}

// The last hold on an AVL table gives back every symbol in it and its node.
// The tree is taken apart by rotations, so that no stack is needed whatever
// its height.
void freebintab(symbols* head) {
    symbols* node = head->right;
    while (node) {
        if (symbols* left = node->left) {
            node->left = left->right;
            left->right = node;
            node = left;
            continue;
        }
        symbols* next = node->right;
        givebacksymbol(node);
        freeblock(node);
        node = next;
    }
    freeblock(head);
}

// The last hold on a hash table (one that CONTEXT LARGE made) gives back every
// symbol in it, the nodes of its chains, and the block of its bucket heads.
void freehashtab(symbols* table) {
    for (uint32_t bucket = 0; bucket < HASHBUCKETS; ++bucket) {
        symbols* node = &table[bucket];
        symbols* next = node->right;
        givebacksymbol(node);
        while (next) {
            node = next;
            next = node->right;
            givebacksymbol(node);
            freeblock(node);
        }
    }
    freeblock(table);
}

}  // namespace

void releasetable(symbols* table) {
    if (!table || blockcount(table) <= 0) return;
    if (--blockcount(table) != 0) return;
    if (isbintab(table))
        freebintab(table);
    else
        freehashtab(table);
}

void hashwipe(symbols* table) {
    for (uint32_t bucket = 0; bucket < HASHBUCKETS; ++bucket) subwipe(&table[bucket]);
}

void subwipe(symbols*) {}
