// wholefile.cpp: files written whole or not at all: a temporary file that
// replaces the target once complete, or an append cut back when it fails.
#include "io/wholefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <utility>

#include "io/paths.h"

namespace {

// The longest name of one component, and the most links followed in a row
// (the system's own bounds).
constexpr size_t LONGESTNAME = 255;
constexpr int MOSTLINKS = 40;

// A write past the limit of a file's size then fails with EFBIG, which the
// writer reports, in place of a signal that ends the session. Set at every
// write, whatever set the signal since.
void ignorefilesizesignal() { std::signal(SIGXFSZ, SIG_IGN); }

mode_t creationmode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A name for a temporary beside the target: the target's (cut so that the
// whole still fits one component) and a tail that varies. The tail takes
// nothing of the platform generator, whose draws (draws.h) a write must
// leave as they are.
std::string temporaryname(const std::string& last) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned long serial = 0;
    constexpr size_t TAIL = 7;
    std::string name = last.substr(0, std::min(last.size(), LONGESTNAME - TAIL)) + ".";
    unsigned long bits = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (static_cast<unsigned long>(getpid()) << 16) ^ (++serial * 0x9E3779B97F4A7C15ul);
    for (size_t i = 1; i < TAIL; ++i, bits /= 62) name += letters[bits % 62];
    return name;
}

// Creates the temporary: without a name where the file system can, else as
// a new file of a free name.
int maketemporary(wholefile& file) {
    if (access("/proc/self/fd", X_OK) == 0) {
        const int descriptor = openat(file.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (descriptor >= 0) {
            file.unnamed = true;
            return descriptor;
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryname(file.last);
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

// Gives the unnamed temporary a free name beside the target.
bool nametemporary(wholefile& file) {
    const std::string link = "/proc/self/fd/" + std::to_string(file.descriptor);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryname(file.last);
        if (linkat(AT_FDCWD, link.c_str(), file.folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            file.temporary = std::move(name);
            file.unnamed = false;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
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

// Opens the folder of the file the name leads to, following symbolic links
// to their end, and tells whether that file exists (status then holds it).
bool openfinalfolder(std::string& path, wholefile& file, struct stat& status, bool& exists) {
    for (int links = 0;; ++links) {
        file.folder = openfolder(path.c_str(), file.last);
        if (file.folder < 0) return false;
        exists = !file.last.empty() && fstatat(file.folder, file.last.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists || !S_ISLNK(status.st_mode)) return true;
        char target[4096];
        const ssize_t length = readlinkat(file.folder, file.last.c_str(), target, sizeof target);
        closefolder(file);
        if (links == MOSTLINKS || length <= 0 || size_t(length) >= sizeof target) {
            errno = ELOOP;
            return false;
        }
        const std::string next(target, size_t(length));
        const size_t slash = path.rfind('/');
        path = next[0] == '/' || slash == std::string::npos ? next : path.substr(0, slash + 1) + next;
    }
}

bool openwholeat(const std::string& name, bool append, wholefile& file) {
    std::string path = name;
    struct stat status;
    bool exists = false;
    if (!openfinalfolder(path, file, status, exists)) return false;
    if (exists && (!S_ISREG(status.st_mode) || append)) return openinplace(path, append, file);
    // A file the user may not write is not replaced either, as a plain open
    // would not write it.
    if ((!exists && errno != ENOENT) || file.last.empty() ||
        (exists && faccessat(file.folder, file.last.c_str(), W_OK, AT_EACCESS) != 0)) {
        closefolder(file);
        return false;
    }
    file.descriptor = maketemporary(file);
    if (file.descriptor < 0) {
        closefolder(file);
        return false;
    }
    // The new file gets the old one's permissions, or those a plain open would give.
    if (fchmod(file.descriptor, exists ? status.st_mode & 07777 : creationmode()) != 0 ||
        !(file.stream = fdopen(file.descriptor, "w"))) {
        close(file.descriptor);
        file.descriptor = -1;
        if (!file.temporary.empty()) unlinkat(file.folder, file.temporary.c_str(), 0);
        closefolder(file);
        return false;
    }
    return true;
}

// Whether the target's entry is now the file that was written.
bool targetiswritten(const wholefile& file, const struct stat& written) {
    struct stat status;
    return fstatat(file.folder, file.last.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           status.st_dev == written.st_dev && status.st_ino == written.st_ino;
}

}  // namespace

// A jump out of the opening (an interrupt while a pipe is waited for,
// exhausted storage for a name) leaves no descriptor and no temporary file.
bool openwhole(const std::string& name, bool append, wholefile& file) {
    ignorefilesizesignal();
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
        file.descriptor = -1;
    }
    if (!file.temporary.empty() && file.folder >= 0) unlinkat(file.folder, file.temporary.c_str(), 0);
    file.temporary.clear();
    closefolder(file);
}

// The temporary is renamed onto the target while its descriptor is still
// open: should another process have put something else under the
// temporary's name meanwhile, the file written has lost its name but not its
// text, and it is linked and renamed again, a few times at most.
bool finishwhole(wholefile& file) {
    bool written = std::fflush(file.stream) == 0 && !std::ferror(file.stream);
    if (!written) cutback(file);
    if (file.descriptor < 0) {  // written in place
        written = finishwrite(file.stream) && written;
        file.stream = nullptr;
        return written;
    }
    struct stat status;
    written = written && fstat(file.descriptor, &status) == 0;
    bool placed = false;
    for (int attempt = 0; written && !placed && attempt < 3; ++attempt) {
        if (file.unnamed && !nametemporary(file)) break;
        if (renameat(file.folder, file.temporary.c_str(), file.folder, file.last.c_str()) != 0) break;
        file.temporary.clear();
        placed = targetiswritten(file, status);
        file.unnamed = !placed;
    }
    if (!file.temporary.empty()) unlinkat(file.folder, file.temporary.c_str(), 0);
    written = finishwrite(file.stream) && placed;
    file.stream = nullptr;
    file.descriptor = -1;
    file.temporary.clear();
    closefolder(file);
    return written;
}
