// fill.h: the compiler's entry.
//
// `fill` compiles one program, read from a stream or from a text in memory,
// into a program area of MAXINSTRUCTIONS cells, and ends the area with an
// end cell (`type_details` 0). A function definition is compiled into a
// counted block of its own that hangs on its header cell.
// Errors found in the text are reported by number and compiling goes on; only
// exhausted storage (27), the word BREAK, a nesting deeper than the compiler
// can hold (807) and a caught fault abandon a compilation, and then the area
// holds an end cell right after the cells that were complete. A program that
// did not compile whole is never run: an abandoned one is passed over up to
// its end mark (from a stream), so that its rest is not read as a program of
// its own, and one longer than its area (807) is compiled to its end mark;
// both give 0.
//
// Characters read ahead and not used belong to the source they came from:
// a text compilation hands them back by leaving its text position before
// them, a seekable stream by seeking back, and any other stream (a terminal,
// a pipe) keeps them for its own next compilation. No compilation ever sees
// characters of another source.
#ifndef QUENTH_FRONTEND_FILL_H
#define QUENTH_FRONTEND_FILL_H

#include <cstdint>
#include <cstdio>

#include "core/structures.h"

// Compiles one program into the area at instructions (MAXINSTRUCTIONS cells),
// from the text at *vector when vector and *vector are set, else from file.
// Returns the number of cells written, the end cell included, or 0 when the
// compilation was abandoned. After a normal return from a text, *vector is the
// position after the last character the program used (its NUL, when it read
// to the end of the text); after an abandoned one it is unchanged.
int32_t fill(pointer* instructions, symtabs* variables, pointer* quads, FILE* file,
             unsigned char** vector, int flags);

// Whether the last compilation was abandoned because storage ran out (27)
// or an interrupt ended its reading of a stream: a nested compilation passes
// either on to the program that asked for it.
extern bool endscaller;

// Whether the last compilation met the end of its input inside a form still
// open: a vector constant, a string or its shape, a comment, a quoted name, a
// word waiting for the next (an address's name, MASK after WRAP), or a
// function definition. A reader of a file (READ, LOAD) takes such a text for
// one cut short.
extern bool cutshort;

// How many compilations in a row were refused storage before they could
// read anything (the record of a compilation takes storage of its own), 0
// once one begins: nothing runs between them that could give storage back,
// so a reader that compiles program after program stops after a few rather
// than ask again for ever.
extern unsigned unreadrefusals;

// Whether the program fill wrote into area is the lone end cell, marked
// ENDPROCESS, that it writes at the end of input.
bool endofinputcell(const pointer* area);

// Whether fill has read the last program from source: the end cell of the end
// of input, or nothing read (count 0) and the source at its end. A reader of
// programs one after another (the main loop) stops there.
bool lastprogram(const pointer* area, int32_t count, FILE* source);

// The next byte that a compilation read ahead from stream and kept for the
// next one (a stream that cannot seek back), or EOF when none is kept. A reader
// of such a stream outside the compiler takes these first.
int keptbyte(FILE* stream);

// Whether stream keeps characters for its next compilation: a stream at its
// end has not ended its programs while it does.
bool keepscharacters(FILE* stream);

// Forgets what stream keeps, before it is closed: a stream closed and another
// opened may have the same address.
void forgetkept(FILE* stream);

// Set by "::": the next word compiled through `oper` is the built-in
// instruction even when the scope chain gives its text a meaning. It carries
// over from one compilation to the next until a word uses it.
extern uint8_t quenth_op;

#endif
