// files.cpp: the path check, openfile, the handle walks and the file
// instructions READ, TEXTREAD, WRITE, APPEND, TEXTWRITE, TEXTAPPEND, OPEN,
// CLOSE, REWIND, DATAIN, DATAOUT and SEEK.
#include "io/files.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/globals.h"
#include "core/operationtable.h"
#include "io/wholefile.h"
#include "machine/nested.h"
#include "report/exception.h"
#include "report/printer.h"
#include "storage/references.h"
#include "storage/values.h"
#include "structural/nestedwalks.h"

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
        const long descriptor = syscall(SYS_openat2, AT_FDCWD, name, &how, sizeof how);
        if (descriptor >= 0 || errno != ENOSYS) return int(descriptor);
        noopenat2 = true;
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

/* Taking a name. */

namespace {

bool characterdata(const pointer* name) {
    const uint32_t flags = name->type_details;
    return (flags & HASASCII) && !(flags & (COMPLEXED | STRUCTURED));
}

std::string nametext(const pointer* name) {
    std::string text;
    if (name->data_pointer)
        for (uint32_t i = 0; i < name->elements; ++i) text += static_cast<char>(name->data_pointer[i].Ascii.character);
    return text;
}

// The name value at name as a counted string, by openfile's checks (706,
// 707, 720, each a jump); the caller owns the string.
char* checkedname(pointer* pc, pointer** spp, const pointer* name) {
    if (!characterdata(name)) exceptionthrow(706, spp, pc);
    if (name->rank != SCALAR && name->rank != VECTOR) exceptionthrow(707, spp, pc);
    char* counted = stringdup(nametext(name).c_str());
    if (constraindirectories && !checkpath(counted)) {
        release(counted);
        exceptionthrow(720, spp, pc);
    }
    return counted;
}

// openfile for the name value at name (the top, or OPEN's left operand).
FILE* openfileat(pointer* pc, pointer** spp, const pointer* name, const char* mode, char** filename) {
    char* counted = checkedname(pc, spp, name);
    FILE* stream;
    try {
        stream = openstream(counted, mode);
    } catch (const ErrorJump&) {
        release(counted);
        throw;
    }
    if (filename && stream)
        *filename = counted;
    else
        release(counted);
    if (!stream) exceptionthrow(712, spp, pc);
    return stream;
}

}  // namespace

FILE* openfile(pointer* pc, pointer** spp, const char* mode, char** filename) {
    return openfileat(pc, spp, *spp, mode, filename);
}

refusal filename(level_state* running, pointer* pc, const pointer* name, const filenumbers& numbers,
                 std::string& text, bool emptyallowed) {
    if (!characterdata(name)) {
        exception(numbers.notcharacters, &running->sp, pc);
        return refusal::reported;
    }
    if (name->rank != SCALAR && name->rank != VECTOR) {
        exception(numbers.structured, &running->sp, pc);
        return refusal::reported;
    }
    text = nametext(name);
    if (emptyallowed && (name->type_details & ISEMPTY)) return refusal::none;
    if (constraindirectories && !checkpath(text.c_str())) {
        exception(720, &running->sp, pc);
        return refusal::reported;
    }
    return refusal::none;
}

bool finishwrite(FILE* stream) {
    bool written = std::fflush(stream) == 0 && !std::ferror(stream);
    if (stream == stdout)
        std::clearerr(stdout);
    else
        written = std::fclose(stream) == 0 && written;
    return written;
}

/* The handle walks. */

namespace {

// Calls act(cell) for every HANDLE cell of the value, nested ones included,
// from the last element to the first. An address or code, enclosed or not,
// has no data cells: its data pointer is a name's cell or a code block.
// Every nested value is a safe point: a handle acted on before an interrupt
// stays as act left it.
template <typename Act>
void eachhandle(pointer* value, Act&& act) {
    enterlevel();
    data* cells = value->data_pointer;
    if (!cells || value->rank < 0) return;
    for (uint32_t i = value->elements; i-- > 0;) {
        data& cell = cells[i];
        if (nestedvalue(&cell))
            eachhandle(static_cast<pointer*>(cell.Subarray.pointer), act);
        else if (cell.head.type == HANDLE)
            act(cell.File);
    }
}

// A value whose handles are all closed (or that has none) is refused: its
// streams are gone, and no copy may reach them again.
bool holdsopenhandle(pointer* value) {
    if (!(value->type_details & (HASFILE | STRUCTURED))) return false;
    bool open = false;
    eachhandle(value, [&](a_file& file) { open = open || file.pointer != nullptr; });
    return open;
}

}  // namespace

void closefile(pointer** spp, pointer* pc) {
    if (!holdsopenhandle(*spp)) exceptionthrow(727, spp, pc);
    eachhandle(*spp, [](a_file& file) {
        if (file.pointer) std::fclose(file.pointer);
        file.pointer = nullptr;
    });
}

void rewindfile(pointer** spp, pointer* pc) {
    if (!holdsopenhandle(*spp)) exceptionthrow(728, spp, pc);
    eachhandle(*spp, [](a_file& file) {
        if (file.pointer) std::rewind(file.pointer);
    });
}

/* READ and TEXTREAD. */

namespace {

constexpr filenumbers READNUMBERS{701, 702, 710};
constexpr filenumbers WRITENUMBERS{703, 704, 711};

// Opens the file the top names for reading, by the instruction's own check.
FILE* openforreading(level_state* running, pointer* pc) {
    std::string name;
    if (filename(running, pc, running->sp, READNUMBERS, name) == refusal::reported) return nullptr;
    FILE* stream = openstream(name.c_str(), "r");
    if (!stream) exception(READNUMBERS.cannotopen, &running->sp, pc);
    return stream;
}

}  // namespace

cell_outcomes runfile(level_state* running, pointer* pc, FILE* stream, int readerror) {
    bool whole;
    try {
        whole = runprograms(running, READAREA, stream, nullptr, 0);
    } catch (const ErrorJump&) {
        std::fclose(stream);
        throw;
    }
    std::fclose(stream);
    if (whole) return FINISHED;
    exception(readerror, &running->sp, pc);
    return FAILED;
}

// Runs the programs of a file one after the other on this level's own frame.
cell_outcomes readfile(level_state* running, pointer* pc) {
    FILE* stream = openforreading(running, pc);
    if (!stream) return FAILED;
    dropreference(running->sp--);
    return runfile(running, pc, stream, READNUMBERS.cannotopen);
}

cell_outcomes textread(level_state* running, pointer* pc) {
    FILE* stream = openforreading(running, pc);
    if (!stream) return FAILED;
    std::vector<char> bytes;
    try {
        char buffer[65536];
        for (size_t n; (n = readstream(stream, buffer, sizeof buffer)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    } catch (const StorageExhausted&) {
        std::fclose(stream);
        exceptionthrow(27, &running->sp, pc);
    } catch (const ErrorJump&) {
        std::fclose(stream);
        throw;
    }
    // A folder opens but cannot be read; a failed read is no text.
    const bool failed = std::ferror(stream);
    std::fclose(stream);
    if (failed || bytes.size() > UINT32_MAX) {
        exception(READNUMBERS.cannotopen, &running->sp, pc);
        return FAILED;
    }
    pointer text;
    charactervalue(&text, bytes.data(), bytes.size());
    dropreference(running->sp);
    *running->sp = text;
    return FINISHED;
}

/* WRITE, APPEND, TEXTWRITE and TEXTAPPEND: the value below the name is
 * written and stays; the name goes once the write has succeeded. A file is
 * written whole or not at all (io/wholefile.h). */

namespace {

// Writes value to stream in the structured or the display form, with the
// print mark set.
void printvalueto(FILE* stream, const pointer& value, int structured, bool newline) {
    PrintOut = 1;
    disass(stream, "", value, 0, structured);
    PrintOut = 0;
    if (newline) std::fputc('\n', stream);
    operations += value.elements;
}

// APPEND, TEXTWRITE and TEXTAPPEND: the name by openfile's checks, which jump.
cell_outcomes writeby(level_state* running, pointer* pc, bool append, int structured, int failure) {
    char* name = checkedname(pc, &running->sp, running->sp);
    wholefile file;
    bool opened;
    try {
        opened = openwhole(name, append, file);
    } catch (const ErrorJump&) {
        release(name);
        throw;
    }
    release(name);
    if (!opened) exceptionthrow(712, &running->sp, pc);
    const pointer& value = running->sp[-1];
    if (!writewhole(file, [&](FILE* stream) { printvalueto(stream, value, structured, false); }))
        exceptionthrow(failure, &running->sp, pc);
    dropreference(running->sp--);
    return FINISHED;
}

}  // namespace

cell_outcomes writefile(level_state* running, pointer* pc) {
    std::string name;
    if (filename(running, pc, running->sp, WRITENUMBERS, name, true) == refusal::reported) return FAILED;
    bool written;
    if (running->sp->type_details & ISEMPTY) {
        printvalueto(stdout, running->sp[-1], 1, true);
        written = finishwrite(stdout);
    } else {
        wholefile file;
        if (!openwhole(name, false, file)) {
            exception(WRITENUMBERS.cannotopen, &running->sp, pc);
            return FAILED;
        }
        const pointer& value = running->sp[-1];
        written = writewhole(file, [&](FILE* stream) { printvalueto(stream, value, 1, true); });
    }
    if (!written) {
        exception(WRITENUMBERS.cannotopen, &running->sp, pc);
        return FAILED;
    }
    dropreference(running->sp--);
    return FINISHED;
}

cell_outcomes appendfile(level_state* running, pointer* pc) { return writeby(running, pc, true, 1, 705); }
cell_outcomes textwrite(level_state* running, pointer* pc) { return writeby(running, pc, false, 0, 711); }
cell_outcomes textappend(level_state* running, pointer* pc) { return writeby(running, pc, true, 0, 705); }

/* OPEN, CLOSE, REWIND. */

namespace {

bool ishandle(const pointer* value) {
    return (value->type_details & HASFILE) && value->data_pointer && value->elements &&
           value->data_pointer[0].head.type == HANDLE;
}

// Reopens the file of the handle's first cell for update; the right operand
// is discarded. A failed reopening leaves the handle closed and both
// operands on the stack.
cell_outcomes reopen(level_state* running, pointer* pc, pointer* handle) {
    a_file& file = handle->data_pointer[0].File;
    if (file.pointer) std::fclose(file.pointer);
    file.pointer = nullptr;
    file.pointer = file.name_pointer ? openstream(file.name_pointer, "r+b") : nullptr;
    if (!file.pointer) {
        exception(712, &running->sp, pc);
        return FAILED;
    }
    dropreference(running->sp--);
    return FINISHED;
}

}  // namespace

cell_outcomes openhandle(level_state* running, pointer* pc) {
    pointer* left = running->sp - 1;
    if (ishandle(left)) return reopen(running, pc, left);
    char* name = nullptr;
    FILE* stream = openfileat(pc, &running->sp, left, "r+b", &name);
    data* cell = nullptr;
    pointer* substructure = nullptr;
    try {
        cell = static_cast<data*>(getblock(sizeof(data)));
        substructure = static_cast<pointer*>(getblock(sizeof(pointer)));
    } catch (const ErrorJump&) {
        release(cell);
        std::fclose(stream);
        release(name);
        throw;
    }
    // The right operand's reference moves into the substructure.
    *substructure = *running->sp--;
    a_file& file = cell->File;
    file.type = HANDLE;
    file.subtype = _BINARY_;
    file.subdetail = NAMED | (pc->element.operator_.adverb == SMALL ? uint16_t(_r_) : uint16_t(0));
    file.pointer = stream;
    file.name_pointer = name;
    file.substructure = substructure;
    dropreference(left);
    *left = pointer{};
    left->rank = SCALAR;
    left->type_details = HASFILE | ISSCALAR;
    left->elements = 1;
    left->data_pointer = cell;
    return FINISHED;
}

cell_outcomes closehandle(level_state* running, pointer* pc) {
    closefile(&running->sp, pc);
    dropreference(running->sp--);
    return FINISHED;
}

cell_outcomes rewindhandle(level_state* running, pointer* pc) {
    rewindfile(&running->sp, pc);
    dropreference(running->sp--);
    return FINISHED;
}

cell_outcomes nofileaction(level_state*, pointer*) { return FINISHED; }
