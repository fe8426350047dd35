// workspace.cpp: SAVE, LOAD, DUMPSTACK and REMEMBER.
//
// A workspace is program text: the variable section (`remember`: every
// variable's value in structured form and an assignment to its name) and the
// stack section (`dumpstack`: the stack from the level's frame up, one value
// a line), each ended by a line ".". Read again by LOAD or READ, it sets the
// variables and pushes the values as they were.
//
// A workspace is written whole or not at all (io/wholefile.h): a failed write
// leaves the old file as it was and is reported with the instruction's own
// number. LOAD of a text cut short (one that ends inside a constant, a
// string, a comment or a definition, or whose reading failed) reports 714
// and stops the calling program; what was loaded before the cut stays.
#include <cstdio>
#include <string>
#include <vector>

#include "core/operationtable.h"
#include "io/files.h"
#include "io/listing.h"
#include "io/paths.h"
#include "io/wholefile.h"
#include "machine/nested.h"
#include "report/exception.h"
#include "report/printer.h"
#include "storage/references.h"

namespace {

// SAVE, DUMPSTACK and REMEMBER: the name stays on the stack until the file is
// complete, so that a failure leaves every operand in place.
cell_outcomes writeworkspace(level_state* running, pointer* pc, const filenumbers& numbers, bool variables,
                             bool values) {
    std::string name;
    if (filename(running, pc, running->sp, numbers, name) == refusal::reported) return FAILED;
    wholefile file;
    if (!openwhole(name, false, file)) {
        exception(numbers.cannotopen, &running->sp, pc);
        return FAILED;
    }
    const bool written = writewhole(file, [&](FILE* stream) {
        if (variables) remember(stream, running->variables);
        if (values) dumpstack(stream, running->frame, running->sp - 1);
    });
    if (!written) {
        exception(numbers.cannotopen, &running->sp, pc);
        return FAILED;
    }
    dropreference(running->sp--);
    return FINISHED;
}

}  // namespace

cell_outcomes saveworkspace(level_state* running, pointer* pc) {
    return writeworkspace(running, pc, {708, 709, 713}, true, true);
}
cell_outcomes dumpstackfile(level_state* running, pointer* pc) {
    return writeworkspace(running, pc, {721, 722, 723}, false, true);
}
cell_outcomes rememberfile(level_state* running, pointer* pc) {
    return writeworkspace(running, pc, {724, 725, 726}, true, false);
}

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
    return runfile(running, pc, stream, numbers.cannotopen);
}
