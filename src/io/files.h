// files.h: file handles, taking a file name and the file instructions.
//
// A file is named by character data on the stack: a character scalar or
// vector (HASASCII, not mixed, not nested), whose characters followed by a NUL
// are the name, which must pass the path check (io/paths.h) while it is on.
//
// Two ways of taking a name, with each instruction's own error numbers:
//   OPEN, APPEND, TEXTWRITE and TEXTAPPEND report and jump to the innermost
//                 recovery point (706, 707, 720, 712); the last three open a
//                 whole file (io/wholefile.h)
//   `filename`    reports and returns refusal::reported, so that the
//                 instruction leaves its level by the error exit: READ,
//                 TEXTREAD, WRITE and the workspace instructions
// Either way the name stays on the stack after an error.
//
// A HANDLE cell holds an open stream, or none once CLOSE closed it: the
// stream field is cleared, so that the release of the cell
// (storage/referencewalks.cpp), which closes a stream it still holds, never
// closes one twice, and a closed handle is refused by CLOSE (727) and REWIND
// (728) like a value without handles. Every copy of a handle value shares
// its one data block, so every copy sees the handle closed.
//
// Writes are checked: a stream that failed while being written or closed is
// reported with the writing instruction's own number, never as success; and a
// file is written whole or not at all (io/wholefile.h), so that a failed or
// interrupted write leaves the old file as it was.
#ifndef QUENTH_IO_FILES_H
#define QUENTH_IO_FILES_H

#include <cstdio>
#include <string>

#include "core/structures.h"
#include "machine/machine.h"

// Close or rewind every stream held in the value on top (727, 728 for a value
// that holds no open handle, then a jump). The value stays on the stack.
void closefile(pointer** spp, pointer* pc);
void rewindfile(pointer** spp, pointer* pc);

// The error numbers of an instruction that checks its own file name.
struct filenumbers {
    int notcharacters;  // the name is not character data
    int structured;     // the name has rank 2 or more
    int cannotopen;     // the file cannot be opened (or written)
};

// The instruction's own check of the name value at name: character data, rank
// 0 or 1, the path check (720) unless the name is empty and empty names are
// allowed. Fills text; refusal::reported after reporting with the level's
// stack.
refusal filename(level_state* running, pointer* pc, const pointer* name, const filenumbers& numbers,
                 std::string& text, bool emptyallowed = false);

// Runs the programs of an open file one after the other on the level's own
// frame (READ, LOAD), and closes the file however the reading ends, a jump
// out of its programs included. A text cut short (it ends inside a constant,
// a string, a comment, a quoted name or a definition, or a read failed) has
// its last program not run and is reported with readerror, the reading
// instruction's own number: FAILED, so that the calling program stops there.
cell_outcomes runfile(level_state* running, pointer* pc, FILE* stream, int readerror);

// The instructions are declared by their rows in core/operationtable.h: readfile,
// textread, writefile, appendfile, textwrite, textappend, openhandle,
// closehandle, rewindhandle and nofileaction (DATAIN, DATAOUT, SEEK).

#endif
