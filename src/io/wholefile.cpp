// wholefile.cpp: files written whole or not at all: a temporary file that
// replaces the target once complete, or an append cut back when it fails.
#include "io/wholefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

#include "io/paths.h"

namespace {

mode_t creationmode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Creates a new file of a free name made of the target's and a tail that
// varies, in the target's folder. The tail takes nothing of the platform
// generator, whose draws (draws.h) a write must leave as they are.
int maketemporary(wholefile& file) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned long serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = file.last + ".";
        unsigned long bits = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                             (static_cast<unsigned long>(getpid()) << 16) ^ (++serial * 0x9E3779B97F4A7C15ul);
        for (int i = 0; i < 6; ++i, bits /= 62) name += letters[bits % 62];
        const int descriptor =
            openat(file.folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor >= 0) {
            file.temporary = std::move(name);
            return descriptor;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

void closefolder(wholefile& file) {
    if (file.folder >= 0) close(file.folder);
    file.folder = -1;
}

// Writes in place: a name that is no plain file, or an existing plain file
// appended to, whose length is kept to cut back to.
bool openinplace(const std::string& name, bool append, wholefile& file) {
    closefolder(file);
    file.stream = openstream(name.c_str(), append ? "a" : "w");
    if (!file.stream) return false;
    struct stat status;
    if (append && fstat(fileno(file.stream), &status) == 0 && S_ISREG(status.st_mode)) file.appendedat = status.st_size;
    return true;
}

// Cuts an append in place back to the length the file had.
void cutback(const wholefile& file) {
    if (file.appendedat < 0) return;
    std::clearerr(file.stream);
    if (ftruncate(fileno(file.stream), file.appendedat) != 0) {
        // nothing more can be done for the file; the failure is reported
    }
}

bool openwholeat(const std::string& name, bool append, wholefile& file) {
    file.folder = openfolder(name.c_str(), file.last);
    if (file.folder < 0) return false;
    struct stat status;
    const bool exists = fstatat(file.folder, file.last.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && (!S_ISREG(status.st_mode) || append)) return openinplace(name, append, file);
    // A file the user may not write is not replaced either, as a plain open
    // would not write it.
    if ((!exists && errno != ENOENT) || file.last.empty() ||
        (exists && faccessat(file.folder, file.last.c_str(), W_OK, AT_EACCESS) != 0)) {
        closefolder(file);
        return false;
    }
    const int descriptor = maketemporary(file);
    if (descriptor < 0) {
        closefolder(file);
        return false;
    }
    // The new file gets the old one's permissions, or those a plain open would give.
    if (fchmod(descriptor, exists ? status.st_mode & 07777 : creationmode()) != 0 ||
        !(file.stream = fdopen(descriptor, "w"))) {
        close(descriptor);
        unlinkat(file.folder, file.temporary.c_str(), 0);
        closefolder(file);
        return false;
    }
    return true;
}

}  // namespace

// A jump out of the opening (an interrupt while a pipe is waited for,
// exhausted storage for a name) leaves no descriptor and no temporary file.
bool openwhole(const std::string& name, bool append, wholefile& file) {
    try {
        return openwholeat(name, append, file);
    } catch (...) {
        abandonwhole(file);
        throw;
    }
}

// Also what is left of an opening that a jump ended: there may be no stream
// yet, nor a folder.
void abandonwhole(wholefile& file) {
    if (file.stream) {
        cutback(file);
        std::fclose(file.stream);
        file.stream = nullptr;
    }
    if (!file.temporary.empty() && file.folder >= 0) unlinkat(file.folder, file.temporary.c_str(), 0);
    closefolder(file);
}

bool finishwhole(wholefile& file) {
    bool written = std::fflush(file.stream) == 0 && !std::ferror(file.stream);
    if (!written) cutback(file);
    written = finishwrite(file.stream) && written;
    file.stream = nullptr;
    if (file.temporary.empty()) return written;
    written = written && renameat(file.folder, file.temporary.c_str(), file.folder, file.last.c_str()) == 0;
    if (!written) unlinkat(file.folder, file.temporary.c_str(), 0);
    closefolder(file);
    return written;
}
