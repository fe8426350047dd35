// listing.h: the listing of names and the variable writer.
//
// Both walk the symbol tables in their own order: a hash table bucket by
// bucket (0 to 65,535) and each bucket along its chain, an AVL table in key
// order. A name that was never given a value (its value cell is still
// undefined) is neither listed nor written.
//
// Who may jump: list_symbols raises 27 through exceptionjump when storage is
// exhausted, with the top still a valid value; the writer calls the printer,
// which raises a pending user interrupt (and so jumps) at its flush points.
#ifndef QUENTH_IO_LISTING_H
#define QUENTH_IO_LISTING_H

#include <cstdio>

#include "core/structures.h"

// Makes the value on top (the empty vector that VARIABLES and FUNCTIONS push)
// the nested vector of the names of table that begin with the character
// type ("_" for VARIABLES, "." for FUNCTIONS), each a character vector of the
// name as stored. No match leaves the top as it is. Returns the count listed.
int list_symbols(pointer** spp, symbols* symbol_table, char type);

// Writes every variable of the hash tables of the chain st as program text
// that sets it again when read back: its value in structured form and an
// assignment to its name, a line ".\n" after every 257th, and ".\n" at the
// end. A table that the chain holds twice (the global and the basic scope)
// is written once; AVL tables are not written.
void remember(FILE* file, symtabs* st);

// The assignment line of one name: " @", the name quoted between the bytes 2
// and 3, " SET\n". A name that begins with "_", ".", "$" or "%" is quoted
// with a "_" in front, so that it reads back as that very name.
void writeassignment(FILE* file, const char* name);

#endif
