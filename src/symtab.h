// symtab.h: symbol tables (AVL and hash) and the scope chain over them.
#ifndef QUENTH_SYMTAB_H
#define QUENTH_SYMTAB_H

#include "structures.h"

// Tables. Names passed to bintab and hashtab are counted strings whose
// reference passes to the table (released when the name already exists).
symbols* makebintab();
symbols* bintab(symbols* head, char* name);
symbols* checkbin(symbols* head, const char* name);
symbols* makehashtab();
symbols* hashtab(symbols* table, char* name);
symbols* checkhash(symbols* table, const char* name);
int strcomp(const char* a, const char* b);
int stringcmp(const char* a, const char* b);
inline bool isbintab(const symbols* table) { return table->type == 4; }

extern symbols fixedsyms[8];    // #IO and #CT, indexed like the quads slots

// Scopes.
symtabs* makemeaning(symbols* table);
symtabs* pushtable(symtabs* chain, symbols* table);
symtabs* poptable(symtabs* chain);
symbols* getsymandtab(symtabs* chain, const char* name, symbols** place, symbols* stop);
symbols* meaning(symtabs* chain, char* name);
symbols* checkmeaning(symtabs* chain, const char* name);
symbols* checksym_until(symtabs* chain, const char* name, symbols* stop);
void forgetbin(symbols* symbol);
void forgethash(symbols* symbol);
void binwipe(symbols* table);
void hashwipe(symbols* table);
void subwipe(symbols* table);

#endif
