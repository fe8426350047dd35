// symtab.cpp: placeholder until the symbol tables are written.
#include "symtab.h"

// Gives the symbol-table interface linkable bodies that keep no data: creators and lookups return
// null, both comparisons return 0 for any pair, and the wipes do nothing. pushtable and poptable
// hand back the chain they received, so a push followed by a pop ends where it began.
symbols fixedsyms[8];
symbols* makebintab() { return nullptr; }
symbols* bintab(symbols*, char*) { return nullptr; }
symbols* checkbin(symbols*, const char*) { return nullptr; }
symbols* makehashtab() { return nullptr; }
symbols* hashtab(symbols*, char*) { return nullptr; }
symbols* checkhash(symbols*, const char*) { return nullptr; }
int strcomp(const char*, const char*) { return 0; }
int stringcmp(const char*, const char*) { return 0; }
symtabs* makemeaning(symbols*) { return nullptr; }
symtabs* pushtable(symtabs* chain, symbols*) { return chain; }
symtabs* poptable(symtabs* chain) { return chain; }
// The result is null and *place is left unwritten.
symbols* getsymandtab(symtabs*, const char*, symbols**, symbols*) { return nullptr; }
symbols* meaning(symtabs*, char*) { return nullptr; }
symbols* checkmeaning(symtabs*, const char*) { return nullptr; }
symbols* checksym_until(symtabs*, const char*, symbols*) { return nullptr; }
void forgetbin(symbols*) {}
void forgethash(symbols*) {}
void binwipe(symbols*) {}
void hashwipe(symbols*) {}
void subwipe(symbols*) {}
