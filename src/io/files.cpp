// files.cpp: taking a file name, the handle walks and the file instructions
// READ, TEXTREAD, WRITE, APPEND, TEXTWRITE, TEXTAPPEND, OPEN, CLOSE, REWIND,
// DATAIN, DATAOUT and SEEK, on the path layer (io/paths.h).
#include "io/files.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/operationtable.h"
#include "io/paths.h"
#include "io/wholefile.h"
#include "machine/nested.h"
#include "report/exception.h"
#include "report/printer.h"
#include "storage/references.h"
#include "storage/values.h"
#include "structural/nestedwalks.h"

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

// The name value at name as a counted string, by the checks of the
// instructions that jump (706, 707, 720); the caller owns the string.
char* checkedname(pointer* pc, pointer** spp, const pointer* name) {
    if (!characterdata(name)) exceptionthrow(706, spp, pc);
    if (name->rank != SCALAR && name->rank != VECTOR) exceptionthrow(707, spp, pc);
    char* counted = stringdup(nametext(name).c_str());
    if (constraindirectories && !checkpath(counted)) {
        releaseblock(counted);
        exceptionthrow(720, spp, pc);
    }
    return counted;
}

// Opens the file the name value at name (OPEN's left operand) names, in mode
// (fopen's), by checkedname's checks, and jumps with 712 when it cannot be
// opened. filename, when given, receives the name as a counted string, which
// the caller then owns. The name value stays on the stack.
FILE* openorjump(pointer* pc, pointer** spp, const pointer* name, const char* mode, char** filename) {
    char* counted = checkedname(pc, spp, name);
    FILE* stream;
    try {
        stream = openstream(counted, mode);
    } catch (const ErrorJump&) {
        releaseblock(counted);
        throw;
    }
    if (filename && stream)
        *filename = counted;
    else
        releaseblock(counted);
    if (!stream) exceptionthrow(712, spp, pc);
    return stream;
}

}  // namespace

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
        for (size_t n; (n = readstream(stream, buffer, sizeof buffer)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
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
    {
        const printmark marked;
        disass(stream, "", value, 0, structured);
    }
    if (newline) std::fputc('\n', stream);
    operations += value.elements;
}

// APPEND, TEXTWRITE and TEXTAPPEND: the name by checkedname's checks, which jump.
cell_outcomes writeby(level_state* running, pointer* pc, bool append, int structured, int failure) {
    char* name = checkedname(pc, &running->sp, running->sp);
    wholefile file;
    bool opened;
    try {
        opened = openwhole(name, append, file);
    } catch (const ErrorJump&) {
        releaseblock(name);
        throw;
    }
    releaseblock(name);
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
    FILE* stream = openorjump(pc, &running->sp, left, "r+b", &name);
    data* cell = nullptr;
    pointer* substructure = nullptr;
    try {
        cell = static_cast<data*>(getblock(sizeof(data)));
        substructure = static_cast<pointer*>(getblock(sizeof(pointer)));
    } catch (const ErrorJump&) {
        releaseblock(cell);
        std::fclose(stream);
        releaseblock(name);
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
