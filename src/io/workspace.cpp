// workspace.cpp: SAVE, LOAD, DUMPSTACK and REMEMBER.
//
// A workspace is program text: the variable section (`remember`: every
// variable's value in structured form and an assignment to its name) and the
// stack section (`dumpstack`: the stack from the level's frame up, one value
// a line), each ended by a line ".". Read again by LOAD or READ, it sets the
// variables and pushes the values as they were.
//
// A workspace is written whole or not at all: the text goes into a temporary
// file beside the named one, which replaces it only once every byte has
// reached the disk; a failed write leaves the old file as it was and is
// reported with the instruction's own number. A name that is not a plain file
// (a device, a pipe, a symbolic link) is written in place, since replacing it
// would replace the link or the device node itself.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "core/operationtable.h"
#include "io/files.h"
#include "io/listing.h"
#include "machine/nested.h"
#include "report/exception.h"
#include "report/printer.h"
#include "storage/refderef.h"

namespace {

struct workspacefile {
    std::string target;
    std::string temporary;  // empty when the target is written in place
    int folder = -1;        // the folder of both, for the *at calls
    std::string last;       // the target's name in that folder
    FILE* stream = nullptr;
};

mode_t creationmode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Creates a new file of a free name made of the target's and a random tail,
// in the target's folder.
int maketemporary(workspacefile& file) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = file.last + ".";
        unsigned long bits = static_cast<unsigned long>(random()) ^ (static_cast<unsigned long>(getpid()) << 16);
        for (int i = 0; i < 6; ++i, bits /= 62) name += letters[bits % 62];
        const int descriptor =
            openat(file.folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor >= 0) {
            file.temporary = name;
            return descriptor;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

void closeworkspacefolder(workspacefile& file) {
    if (file.folder >= 0) close(file.folder);
    file.folder = -1;
}

bool openworkspace(const std::string& name, workspacefile& file) {
    file.target = name;
    file.folder = openfolder(name.c_str(), file.last);
    if (file.folder < 0) return false;
    struct stat status;
    const bool exists = fstatat(file.folder, file.last.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
        closeworkspacefolder(file);
        file.stream = openstream(name.c_str(), "w");
        return file.stream != nullptr;
    }
    if ((!exists && errno != ENOENT) || file.last.empty()) {
        closeworkspacefolder(file);
        return false;
    }
    const int descriptor = maketemporary(file);
    if (descriptor < 0) {
        closeworkspacefolder(file);
        return false;
    }
    // The new file gets the old one's permissions, or those a plain open would give.
    if (fchmod(descriptor, exists ? status.st_mode & 07777 : creationmode()) != 0 ||
        !(file.stream = fdopen(descriptor, "w"))) {
        close(descriptor);
        unlinkat(file.folder, file.temporary.c_str(), 0);
        closeworkspacefolder(file);
        return false;
    }
    return true;
}

void abandonworkspace(workspacefile& file) {
    std::fclose(file.stream);
    if (!file.temporary.empty()) unlinkat(file.folder, file.temporary.c_str(), 0);
    closeworkspacefolder(file);
}

bool finishworkspace(workspacefile& file) {
    bool written = finishwrite(file.stream);
    if (file.temporary.empty()) return written;
    written = written && renameat(file.folder, file.temporary.c_str(), file.folder, file.last.c_str()) == 0;
    if (!written) unlinkat(file.folder, file.temporary.c_str(), 0);
    closeworkspacefolder(file);
    return written;
}

// SAVE, DUMPSTACK and REMEMBER: the name stays on the stack until the file is
// complete, so that a failure leaves every operand in place.
cell_outcomes writeworkspace(level_state* running, pointer* pc, const filenumbers& numbers, bool variables, bool values) {
    std::string name;
    if (filename(running, pc, running->sp, numbers, name) == refusal::reported) return FAILED;
    workspacefile file;
    if (!openworkspace(name, file)) {
        exception(numbers.cannotopen, &running->sp, pc);
        return FAILED;
    }
    try {
        if (variables) remember(file.stream, running->variables);
        if (values) dumpstack(file.stream, running->frame, running->sp - 1);
    } catch (const ErrorJump&) {
        abandonworkspace(file);
        throw;
    }
    if (!finishworkspace(file)) {
        exception(numbers.cannotopen, &running->sp, pc);
        return FAILED;
    }
    dropreference(running->sp--);
    return FINISHED;
}

}  // namespace

cell_outcomes saveworkspace(level_state* running, pointer* pc) { return writeworkspace(running, pc, {708, 709, 713}, true, true); }
cell_outcomes dumpstackfile(level_state* running, pointer* pc) { return writeworkspace(running, pc, {721, 722, 723}, false, true); }
cell_outcomes rememberfile(level_state* running, pointer* pc) { return writeworkspace(running, pc, {724, 725, 726}, true, false); }

// Empties the level's operands, asks the current table to be wiped (which
// keeps every name and value: the file assigns them anew) and runs the file
// program by program. The file is closed however the loading ends.
cell_outcomes loadworkspace(level_state* running, pointer* pc) {
    constexpr filenumbers numbers{715, 716, 714};
    std::string name;
    if (filename(running, pc, running->sp, numbers, name) == refusal::reported) return FAILED;
    FILE* stream = openstream(name.c_str(), "r");
    if (!stream) {
        exception(numbers.cannotopen, &running->sp, pc);
        return FAILED;
    }
    while (running->sp >= running->subframe) dropreference(running->sp--);
    wipe(running);
    runfile(running, stream);
    return FINISHED;
}
