// paths.cpp: the path check, the openings beneath the working directory, the
// reads of a stream and the finishing of a write.
#include "io/paths.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/globals.h"
#include "report/exception.h"

/* The path check. */

namespace {

// The name read as "/"-separated components: never absolute, and no prefix
// climbs above the starting folder ("." and empty components change nothing,
// ".." climbs one level).
bool staysbelow(const char* name) {
    if (name[0] == '/') return false;
    long balance = 0;
    for (const char* start = name; *start;) {
        const char* end = std::strchr(start, '/');
        const size_t length = end ? size_t(end - start) : std::strlen(start);
        if (length == 2 && start[0] == '.' && start[1] == '.') {
            if (--balance < 0) return false;
        } else if (length != 0 && !(length == 1 && start[0] == '.')) {
            ++balance;
        }
        start += length;
        if (*start == '/') ++start;
    }
    return true;
}

// Whether resolved (an absolute path without links) lies in folder or below it.
bool liesbelow(const char* resolved, const char* folder) {
    const size_t length = std::strlen(folder);
    if (length == 1 && folder[0] == '/') return true;
    return std::strncmp(resolved, folder, length) == 0 && (resolved[length] == '\0' || resolved[length] == '/');
}

// The name as the system resolves it: the file itself when it exists, else
// the folder it would be made in. A symbolic link, or a link among the
// folders, that leads out of the working directory is refused; so is a link
// that leads nowhere, since opening it for writing would create its target
// wherever it points.
bool resolvesbelow(const char* name) {
    char* here = realpath(".", nullptr);
    if (!here) return false;
    bool inside;
    struct stat status;
    if (lstat(name, &status) == 0) {
        char* resolved = realpath(name, nullptr);
        inside = resolved && liesbelow(resolved, here);
        std::free(resolved);
    } else {
        std::string folder = name;
        const size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash + 1);
        char* resolved = realpath(folder.c_str(), nullptr);
        // A folder that does not exist holds no file to open: the open fails.
        inside = resolved ? liesbelow(resolved, here) : (errno == ENOENT || errno == ENOTDIR);
        std::free(resolved);
    }
    std::free(here);
    return inside;
}

}  // namespace

int checkpath(const char* string) { return staysbelow(string) && resolvesbelow(string); }

/* Opening beneath the working directory. */

namespace {

// Closes the descriptor when it is a real one (not AT_FDCWD).
void closefolder(int folder) {
    if (folder >= 0) close(folder);
}

// The component by component walk, for kernels without openat2: every folder
// is opened beneath the one before it without following a link, ".." goes
// back to the folder held before (and is refused at the start), and the last
// component is opened without following a link.
int walkbeneath(const char* name, int flags, mode_t mode) {
    std::vector<int> folders;  // the folders entered; AT_FDCWD below them
    auto top = [&] { return folders.empty() ? AT_FDCWD : folders.back(); };
    auto leave = [&](int result) {
        const int saved = errno;
        for (int folder : folders) closefolder(folder);
        errno = saved;
        return result;
    };
    for (const char* start = name;;) {
        const char* end = std::strchr(start, '/');
        const std::string component(start, end ? size_t(end - start) : std::strlen(start));
        const bool last = !end;
        if (component == "..") {
            if (folders.empty()) return leave((errno = EXDEV, -1));
            closefolder(folders.back());
            folders.pop_back();
        } else if (last && !component.empty() && component != ".") {
            return leave(openat(top(), component.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
        } else if (!component.empty() && component != ".") {
            const int folder = openat(top(), component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (folder < 0) return leave(-1);
            folders.push_back(folder);
        }
        // A name that ends in a folder ("", "." or ".." last) opens the folder reached.
        if (last) return leave(openat(top(), ".", flags | O_CLOEXEC, mode));
        start = end + 1;
    }
}

// open(2) of a relative name that never leaves the working directory, nor
// follows a link out of it: the kernel's own check where it has one.
int openbeneath(const char* name, int flags, mode_t mode) {
    if (name[0] == '/') return errno = EXDEV, -1;
    static bool noopenat2 = false;
    if (!noopenat2) {
        open_how how{};
        how.flags = uint64_t(flags | O_CLOEXEC);
        how.mode = (flags & O_CREAT) ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        // The kernel answers EAGAIN for a name with ".." when a rename
        // anywhere on the system raced the lookup: try again a few times,
        // then take the walk, which no rename elsewhere disturbs.
        for (int tries = 0; tries < 8; ++tries) {
            const long descriptor = syscall(SYS_openat2, AT_FDCWD, name, &how, sizeof how);
            if (descriptor >= 0) return int(descriptor);
            if (errno == ENOSYS) {
                noopenat2 = true;
                break;
            }
            if (errno != EAGAIN) return -1;
        }
    }
    return walkbeneath(name, flags, mode);
}

// open(2) for the file instructions: beneath the working directory while the
// path check is on.
int opencheckedname(const char* name, int flags, mode_t mode) {
    return constraindirectories ? openbeneath(name, flags, mode) : open(name, flags | O_CLOEXEC, mode);
}

// fopen's mode as open(2)'s flags.
int openflags(const char* mode) {
    const bool update = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
    case 'w': return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a': return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default: return update ? O_RDWR : O_RDONLY;
    }
}

}  // namespace

int openfolder(const char* name, std::string& last) {
    const char* slash = std::strrchr(name, '/');
    last = slash ? slash + 1 : name;
    const std::string folder = slash ? std::string(name, size_t(slash - name) + 1) : std::string(".");
    return opencheckedname(folder.c_str(), O_PATH | O_DIRECTORY, 0);
}

/* Opening and reading. */

FILE* openstream(const char* name, const char* mode) {
    for (;;) {
        const int descriptor = opencheckedname(name, openflags(mode), 0666);
        FILE* stream = descriptor < 0 ? nullptr : fdopen(descriptor, mode);
        if (!stream) {
            if (descriptor >= 0) {
                const int saved = errno;
                close(descriptor);
                errno = saved;
            }
            if (errno != EINTR) return nullptr;
            pollinterrupt();  // an interrupt jumps; any other signal waits again
            continue;
        }
        struct stat status;
        if (mode[0] == 'r' && fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
            std::fclose(stream);
            errno = EISDIR;
            return nullptr;
        }
        return stream;
    }
}

size_t readstream(FILE* stream, char* into, size_t size) {
    for (;;) {
        pollinterrupt();  // an endless stream never waits: each read is a safe point
        size_t n = std::fread(into, 1, size, stream);
        if (n > 0 || !std::ferror(stream) || errno != EINTR) return n;
        std::clearerr(stream);
    }
}

/* Finishing a write. */

bool finishwrite(FILE* stream) {
    bool written = std::fflush(stream) == 0 && !std::ferror(stream);
    if (stream == stdout)
        std::clearerr(stdout);
    else
        written = std::fclose(stream) == 0 && written;
    return written;
}
