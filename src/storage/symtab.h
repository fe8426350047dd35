// symtab.h: symbol tables (AVL and hash) and the scope chain over them.
//
// A symbol (`symbols`) owns a counted name and a value cell: a counted
// one-cell block holding the `pointer` that assignments fill and that name
// cells point at, without a count of their own. A new symbol's value cell is
// undefined: rank ADDRESS, type_details 0, everything else 0 ("no meaning
// yet", error 23 when it is pushed).
//
// Two kinds of table:
//   AVL table   the private scopes of functions and CONTEXT SMALL. Addressed
//               by its head node (AVLHEAD); head->right is the tree, whose
//               initial root (AVLHEAD, empty name) stays its smallest key.
//               Inserted symbols are AVLSYMBOL. Keys are ordered by strcomp.
//               Symbols are never removed.
//   hash table  the global scope of a context and CONTEXT LARGE: one counted
//               block of HASHBUCKETS inline bucket heads, addressed by bucket
//               0. A chain runs from its head along `right` and always ends in
//               an empty node (empty name). Every node is a HASHNODE. The bucket of a name is
//               hashbucket(name), which fixes the order of listing and writing.
//
// Names. The names handed to bintab, hashtab and meaning are counted strings
// (stringdup). When the call creates a symbol, the caller's reference passes
// to the table. When the name exists already, bintab releases the caller's
// reference, while hashtab and meaning leave it with the caller (as hashtab
// does for "#IO" and "#CT", whose fixed symbols keep their first name). A caller that
// keeps the name for a cell should therefore use symbol->name (and take a
// reference) rather than its own string. The empty name "" is one symbol
// shared by every table (in none of them), so that an empty quoted name or the
// address of an empty text has a real value cell.
//
// System variables. The names "#IO" and "#CT" are in no table: hashtab (not
// checkhash) returns the fixed symbols fixedsyms[QUADIO] and fixedsyms[QUADCT],
// bound to context 0's system-variable cells. setupsystemvariables must run
// first; before it, those names are ordinary names.
//
// Scopes. A chain of `symtabs` records is addressed by its top record and ends
// in the basic scope of the context. makemeaning makes the permanent pair
// (global scope over the context's table, then the basic scope over the same
// table; refcounter -1, never popped). pushtable counts consecutive pushes of
// the same table in one record; poptable removes one use and the record with
// its last use.
//
// Who may jump: every function that allocates (bintab, hashtab, makebintab,
// makehashtab, makemeaning, pushtable, meaning, setupsystemvariables) raises
// error 27 through exceptionjump when storage is exhausted; each leaves the
// tables consistent before it allocates. bintab and hashtab then release the
// caller's reference on the name, as the symbol they could not make would
// have taken it. Nothing else here jumps.
#ifndef QUENTH_STORAGE_SYMTAB_H
#define QUENTH_STORAGE_SYMTAB_H

#include <cstddef>
#include <cstdint>

#include "core/structures.h"

constexpr uint32_t HASHBUCKETS = 65536;

// Tables.
symbols* makebintab();
symbols* bintab(symbols* head, char* name);                 // find or insert
symbols* checkbin(symbols* head, const char* name);         // find only, or null
symbols* makehashtab();
symbols* hashtab(symbols* table, char* name);               // find or insert; knows #IO, #CT
symbols* checkhash(symbols* table, const char* name);       // find only, or null
uint32_t hashbucket(const char* name);                      // 0 ... HASHBUCKETS - 1
int strcomp(const char* a, const char* b);                  // <0, 0, >0; signed bytes
int stringcmp(const char* a, const char* b);                // 1 when equal, else 0

// The kinds of node, in a symbol's `type`.
enum symbolnode : uint16_t {
    HASHNODE = 0,    // a node of a hash table: a bucket head, a symbol, a chain's end
    AVLHEAD = 4,     // an AVL table's head node and its initial root
    AVLSYMBOL = 12,  // a symbol inserted into an AVL table
};
inline bool isbintab(const symbols* table) { return table->type == AVLHEAD; }
inline bool inavltable(const symbols* symbol) { return symbol->type == AVLHEAD || symbol->type == AVLSYMBOL; }

// #IO and #CT, indexed like the slots of a system-variable row.
extern symbols fixedsyms[8];

// Sets up context 0's system variables in quads, the row of NUMOFQUADS cells
// that is then handed to the compiler, the machine and every operation, and
// binds the fixed symbols "#IO" and "#CT" to its cells. Call it once at
// start-up, before the first compilation:
//
//   quads[QUADIO]  rank 0, ISSCALAR|HASINTEGER, 1 element; its one-cell data
//                  block holds INTEGER 1, _NUMBER_, NAMED "#IO" (index origin)
//   quads[QUADCT]  rank 0, ISSCALAR|HASREAL, 1 element; its one-cell data
//                  block holds REAL 1e-15, _LOGICAL_, NAMED "#CT" (tolerance)
//
// Each of the two cells is the value cell of its fixed symbol, so the address
// @#IO points at quads + QUADIO and SET through it changes what the operations
// read. Like every value cell it needs a block header, because the reference
// walks count the target of an address: the two words in front of each cell,
// the last 8 bytes of slot QUADIO - 1 and of slot QUADCT - 1, are made its
// header with a permanent count (-1), so no reference or release ever changes
// or frees it, and nothing outside the row is written. Those two slots (and
// the other slots) must hold no descriptor; they are not set up.
void setupsystemvariables(pointer* quads);

// Scopes.
symtabs* makemeaning(symbols* table);                       // the global scope of a new pair
symtabs* pushtable(symtabs* chain, symbols* table);
symtabs* poptable(symtabs* chain);
// Searches from the top record down; *place receives the table where the
// search ended (the stop table, or the last record's table). place may be null.
symbols* getsymandtab(symtabs* chain, const char* name, symbols** place, symbols* stop);
symbols* meaning(symtabs* chain, char* name);               // found, or created
symbols* lookupmeaning(symtabs* chain, const char* name);   // down to the basic table

// The first two bytes of every name a table has ever been given a symbol
// for, as one bit each: a name whose bit is clear is in no table, which
// spares the look-up of every built-in word the compiler meets in the
// chain of tables (a user name shadows one only when it is spelt alike).
// A symbol forgotten keeps its bit: the set may hold more, never less.
inline uint64_t namestarts[1024];

inline size_t namestart(const char* name) {
    return size_t(static_cast<unsigned char>(name[0])) << 8 | static_cast<unsigned char>(name[1]);
}

inline bool maynamestart(size_t start) { return namestarts[start >> 6] >> (start & 63) & 1; }

inline bool mayname(const char* name) {
    if (!name || !*name) return true;  // the empty name has its symbol
    return maynamestart(namestart(name));
}

// The symbol a name has down to the basic table, or null; inline, so that
// the built-in words the compiler meets, which no table has, cost no call.
inline symbols* checkmeaning(symtabs* chain, const char* name) {
    return mayname(name) ? lookupmeaning(chain, name) : nullptr;
}

symbols* checksym_until(symtabs* chain, const char* name, symbols* stop);

// Forgetting. forgethash takes a hash symbol's value, its name and its node
// out of the bucket chain and gives them back, and the table's hold on the
// value cell, which stays undefined for the compiled cells that still hold it.
// A symbol found before is not used after a forget: the node may be gone, or
// hold another name. AVL symbols (inavltable), the fixed symbols and the
// empty name are never forgotten: for them both do nothing.
void forgetbin(symbols* symbol);
void forgethash(symbols* symbol);

// Holds on a table. A table is a counted block held by every scope record
// over it and by every code cell compiled or bound under it (the cell's
// ConText); releasetable gives back one hold, and the last one frees the table
// with its symbols, their values and names. The private tables of programs
// and functions and the tables of CONTEXT go so; a context's global table is
// permanent.
void releasetable(symbols* table);

// Wiping releases nothing: compiled cells of a function keep pointing at the
// value cells of its private table after the scope is popped.
void binwipe(symbols* table);
void hashwipe(symbols* table);
void subwipe(symbols* table);

#endif
