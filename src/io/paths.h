// paths.h: the path layer under every file instruction: the path check, the
// openings beneath the working directory, the reads of a stream and the
// finishing of a write.
//
// Unless the interpreter was started with -u (`constraindirectories` 0), a
// file name must pass `checkpath`: it is relative, never climbs above the
// working directory, and what it reaches after every symbolic link is
// resolved still lies below the working directory. The openings here then act
// beneath the working directory, so that no link put in place after the check
// leads them out of it.
//
// The file instructions (io/files.h) and the whole-file writes
// (io/wholefile.h) both sit on this layer; it knows neither.
#ifndef QUENTH_IO_PATHS_H
#define QUENTH_IO_PATHS_H

#include <cstddef>
#include <cstdio>
#include <string>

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

// Whether a stream's writes all reached the file: flushes it, tests its error
// state, and closes it (unless it is standard output). False on any failure.
bool finishwrite(FILE* stream);

#endif
