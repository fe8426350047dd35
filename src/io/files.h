// files.h: file handles, the path check and the file instructions.
//
// A file is named by character data on the stack: a character scalar or
// vector (HASASCII, not mixed, not nested), whose characters followed by a NUL
// are the name. Unless the interpreter was started with -u
// (`constraindirectories` 0), a name must pass `checkpath`: it is relative,
// never climbs above the working directory, and what it reaches after every
// symbolic link is resolved still lies below the working directory.
//
// Two ways of taking a name, with each instruction's own error numbers:
//   `openfile`    reports and jumps to the innermost recovery point (706, 707,
//                 720, 712): OPEN, and by the same checks APPEND, TEXTWRITE
//                 and TEXTAPPEND, which open a whole file (io/wholefile.h)
//   `filename`    reports and returns refusal::reported, so that the
//                 instruction leaves its level by the error exit: READ,
//                 TEXTREAD, WRITE and the workspace instructions
// Either way the name stays on the stack after an error.
//
// A HANDLE cell holds an open stream, or none once CLOSE closed it: the
// stream field is cleared, so that the release of the cell (storage/blocks.cpp),
// which closes a stream it still holds, never closes one twice, and a closed
// handle is refused by CLOSE (727) and REWIND (728) like a value without
// handles. Every copy of a handle value shares its one data block, so every
// copy sees the handle closed.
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

// 1 when the NUL-terminated name may be opened while the path check is on.
int checkpath(const char* string);

// fopen for the file instructions. While the path check is on, the name is
// opened beneath the working directory: no link, nor "..", leads the open out
// of it, even one put in place after `checkpath` accepted the name. An open that waits (a pipe with no writer
// yet) is ended by an interrupt, which is raised (a jump); a folder is no
// file to read, and opening one for reading fails (null, errno EISDIR).
FILE* openstream(const char* name, const char* mode);

// Opens (O_PATH) the folder the name's last component lies in, beneath the
// working directory while the path check is on, and sets last to that
// component, for the *at calls of a file made beside the named one. -1 when
// the folder cannot be opened.
int openfolder(const char* name, std::string& last);

// Reads up to size bytes of stream; an interrupt, also one that ends a read
// that waits, is raised (a jump). 0 at the end of the stream or on an error.
size_t readstream(FILE* stream, char* into, size_t size);

// Opens the file the top names, in mode (fopen's). filename, when given,
// receives the name as a counted string, which the caller then owns. The name
// value stays on the stack; the caller releases and pops it.
FILE* openfile(pointer* pc, pointer** spp, const char* mode, char** filename);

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

// Whether a stream's writes all reached the file: flushes it, tests its error
// state, and closes it (unless it is standard output). False on any failure.
bool finishwrite(FILE* stream);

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
