// resultrecords.h: the remembered results of RESULT and REEVALUATE.
//
// A remembered result is the value of a symbol of the basic table whose name
// is the key: the key texts (storage/compact.h, keytext1) of the arguments,
// deepest first, each after its length, and then the key text of the
// function. The function's text is kept in the END cell
// of its code block (`shape_pointer`), as a counted block holding a 32-bit 0,
// the 32-bit length L of the text, its L characters and a NUL, made by the
// first RESULT or REEVALUATE of that block.
//
// Each code block with a text cache records the keys it remembered a result
// under. When the block goes, those entries are forgotten with it, so that a
// function that is forgotten, or whose name is given another value, leaves no
// results behind. Entries are found again by their key, never by an address
// kept from before: a forgotten symbol's node may hold another name by then.
#ifndef QUENTH_STORAGE_RESULTRECORDS_H
#define QUENTH_STORAGE_RESULTRECORDS_H

#include <vector>

#include "core/structures.h"

// Called by the release of a code block whose END cell (end) holds a text
// cache: forgets the results remembered through the block and releases the
// cache.
void releasetextcache(pointer* end);

// Forgets every remembered result that a code block recorded: the end of the
// session.
void releasememos();

// The value cells of the results remembered through the code block whose END
// cell is end, which its going forgets: the block holds them, as far as the
// trial over rings is concerned (rings.h). May throw std::bad_alloc.
std::vector<pointer*> rememberedcells(const pointer* end);

/* What RESULT and REEVALUATE (higherorder/results.cpp) record and forget. */

// Records that the code block whose text cache is `cache` remembered a result
// under key in table; the record takes a reference of its own on key.
// Exhausted storage jumps (27).
void record(const void* cache, symbols* table, char* key);

// Forgets the symbol of a remembered result (its value, its name, its node).
void forgetentry(symbols* entry);

// RESULT and REEVALUATE are rows of the table of operations (core/operationtable.h):
// `resultof` and `reevaluate`.

#endif
