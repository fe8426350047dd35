// diagnostic.h: entry points for inspecting descriptors from a debugger, and
// the length table of the instruction names.
//
// Apart from initinstrlens, which main calls once at start-up, nothing in the
// interpreter calls these; all of them write to standard output.
#ifndef QUENTH_APP_DIAGNOSTIC_H
#define QUENTH_APP_DIAGNOSTIC_H

#include <cstdint>

#include "core/structures.h"
#include "core/tokens.h"

// One byte per token: the length of its name in `Instructions` plus 1, for the
// tokens 0 to 250; entry 251 stays 0. Filled by initinstrlens; read by nothing.
extern unsigned char Instructionlengths[NUMBER_OF_TOKENS];
void initinstrlens();

// " label", the names of the typedetails flags set in flags (" END" for none),
// "\n"; flushes standard output. type: the same with an empty label.
void detail_type(const char* label, uint32_t flags);
void type(uint32_t flags);

// The reference count of a counted block, or -777 for none.
long refr(const void* block);

// A full description of a descriptor: flags, kind, counts, shape or name, the
// reference counts of its blocks, and the descriptor in structured form.
void at(pointer* pp);

// An older deep reference walk: raises the counts of the descriptor's data and
// shape blocks and, through nested values, of every nested-value and octonion
// block below it (permanent blocks excepted). referencestructa also raises the
// block that holds the descriptor itself, so pp must then be the payload of a
// counted block (a nested-value block), never a stack or value slot;
// referencestruct leaves that block alone.
void referencestructa(pointer* pp);
void referencestruct(pointer* pp);

// Does nothing.
void DumpAll(const char* filename);

#endif
