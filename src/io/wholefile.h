// wholefile.h: files written whole or not at all.
//
// The writing instructions (WRITE, APPEND, TEXTWRITE, TEXTAPPEND, SAVE,
// DUMPSTACK, REMEMBER) never leave a file cut off by a failed write or an
// interrupt:
//   - a new text for a file (and an append to a file that does not exist yet)
//     goes into a temporary file beside it, which takes the name only once
//     every byte has reached it; until then the old file, or no file, stays;
//   - an append to an existing plain file writes in place, and a failed or
//     interrupted one cuts the file back to the length it had.
// A symbolic link is followed to the file it leads to, which is replaced
// beside itself, so the link stays a link. A name that is not a plain file (a
// device, a pipe, a folder) is written in place, since replacing it would
// replace the node itself. While the path check is on, every step acts
// beneath the working directory (`openstream`, `openfolder`, io/paths.h).
//
// The temporary file has no name while it is written where the file system
// can make one so (O_TMPFILE); it is linked under a free name only to be
// renamed onto the target. After the rename the target must be the very file
// written: one that another process put in its place meanwhile is reported
// as a failed write. A write past the limit of a file's size fails (EFBIG:
// the signal of that limit is ignored) as a write to a full disk does.
#ifndef QUENTH_IO_WHOLEFILE_H
#define QUENTH_IO_WHOLEFILE_H

#include <sys/types.h>

#include <cstdio>
#include <string>

struct wholefile {
    FILE* stream = nullptr;
    std::string temporary;  // the file written, when it is not the target itself
    int folder = -1;        // the folder of both, for the *at calls
    std::string last;       // the target's name in that folder
    off_t appendedat = -1;  // an append in place: the length to cut back to
    int descriptor = -1;    // the temporary's own descriptor, kept until the rename
    bool unnamed = false;   // the temporary has no name yet (O_TMPFILE)
};

// Opens the named file for a whole write, or for an append (append). False
// when it cannot be opened; nothing is then changed. An open that waits (a
// pipe) is ended by an interrupt, which is raised (a jump).
bool openwhole(const std::string& name, bool append, wholefile& file);

// Gives the writing up: the old file stays as it was.
void abandonwhole(wholefile& file);

// Ends the writing: true when every byte reached the file and the file took
// its name; false leaves the old file as it was.
bool finishwhole(wholefile& file);

// Writes the open file by write(stream) and ends the writing (finishwhole):
// a jump out of write (an interrupt) gives the writing up, leaving the old
// file, and goes on. False when the write failed.
template <class Write>
bool writewhole(wholefile& file, Write&& write) {
    try {
        write(file.stream);
    } catch (...) {
        abandonwhole(file);
        throw;
    }
    return finishwhole(file);
}

#endif
