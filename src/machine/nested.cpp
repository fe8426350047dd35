// nested.cpp: nested runs: the run of a function body that leaves nothing
// behind when a jump passes through (`bodyruns`); nested compilation: the
// compile bracket, the nested run of a compiled area and the
// program-by-program loop; and the instructions INPUT, EXECUTE, ASSEMBLE and
// DISASSEMBLE.
#include "machine/nested.h"

#include <cstdlib>
#include <cstring>

#include "core/globals.h"
#include "core/operationtable.h"
#include "core/tokens.h"
#include "frontend/fill.h"
#include "machine/levels.h"
#include "report/exception.h"
#include "report/printer.h"
#include "storage/references.h"
#include "storage/values.h"

/* The run of a function body. */

// A function body has a frame of its own (it never shares its caller's, so
// its end collapses its frame whatever lies below it), and runs above level
// 0: a run executes its level as `machine` would, without machine's
// questions about its caller. The level stays open between the runs of a
// series: nothing but the instruction that runs them works between two, and
// it opens no level.
pointer* bodyruns::run(pointer* code, symtabs* chain, pointer* frame, pointer* subframe, pointer* top,
                       pointer* quads, unsigned level, bool* failed) {
    if (running) {
        startlevel(running, code, chain, frame, subframe, top, quads, level + 1, NESTEDRUN);
    } else {
        base = depth;
        nest = nesting;
        running = cannest() ? openlevel(code, chain, frame, subframe, top, quads, level + 1, NESTEDRUN) : nullptr;
        if (!running) [[unlikely]] {
            // A run too many: the program goes, and the run leaves nothing.
            for (; top >= frame; --top) dropreference(top);
            exceptionthrow(806, &top, nullptr);
        }
        ++nesting;
    }
    bool errorexit;
    try {
        top = execute(running, &errorexit);
    } catch (const ErrorJump&) {
        // The run's own level and those it opened go, and every cell from frame up.
        takedownlevels(base, frame - 1, base, nest);
        running = nullptr;
        throw;
    }
    if (failed) *failed = errorexit;
    return top;
}

bodyruns::~bodyruns() {
    if (running) {
        depth = base;
        nesting = nest;
    }
}

/* The compile bracket and the nested run of a compiled area. */

// A nested compilation keeps the signals of the run: an interrupt that comes
// while it waits for its stream (a terminal, a pipe, an endless device) ends
// the reading and the program that asked for it.
int32_t compilenested(level_state* running, pointer* area, FILE* stream, unsigned char** text, int flags) {
    int32_t count = fill(area, running->variables, running->quads, stream, text, flags);
    if (count == 0 && endscaller) {  // 27 or an interrupt abandons the program that asked too
        releaseprogram(area);
        errorjump(-1);
    }
    return count;
}

void runnested(level_state* running, pointer* area, pointer* frame, pointer* subframe) {
    try {
        running->sp =
            machine(area, running->variables, frame, subframe, running->sp, running->quads, running->level + 1);
    } catch (const ErrorJump&) {
        releaseprogram(area);
        throw;
    }
    if (opstime) {
        running->starttime += duration;
        running->ops = operations;
    }
    releaseprogram(area);
}

// A program read from a stream that ends the reading: one that begins with
// ENDPROCESS, or the lone end cell the compiler writes at the end of input.
static bool endsreading(const pointer* area) {
    if (area[0].type_details == END) return area[0].element.operator_.verb == ENDPROCESS;
    return area[0].rank == OPERATOR && area[0].element.operator_.verb == ENDPROCESS;
}

// What a stream that cannot seek kept from its last program goes when the
// reading ends, however it ends: the stream is closed then.
namespace {
struct keptforgotten {
    FILE* stream;
    ~keptforgotten() {
        if (stream && stream != stdin) forgetkept(stream);
    }
};
}  // namespace

bool runprograms(level_state* running, unsigned which, FILE* stream, unsigned char* text, size_t length) {
    keptforgotten closing{text ? nullptr : stream};
    pointer* area = privatearea(running, which);
    const unsigned char* end = text ? text + length : nullptr;
    unsigned char* position = text;
    for (;;) {
        unsigned char* before = position;
        int32_t count = compilenested(running, area, text ? nullptr : stream, text ? &position : nullptr, NORMAL);
        if (!text && (cutshort || std::ferror(stream))) {
            releaseprogram(area);
            return false;
        }
        if (count == 0) {
            releaseprogram(area);
            // A text goes on after a program it could pass over (807), and
            // ends at one that left its position where it was.
            const bool ended = text ? position == before || position >= end
                                    : !stream || (std::feof(stream) && !keepscharacters(stream));
            if (ended) return true;
            continue;
        }
        if (!text && endsreading(area)) {
            releaseprogram(area);
            return true;
        }
        runnested(running, area, running->frame, running->subframe);
        if (text && position >= end) return true;
    }
}

/* Character values. */

// A value the compiler can read: characters only, of rank 0 or 1.
static bool simplecharacters(const pointer* value) {
    uint32_t flags = value->type_details;
    return (flags & HASASCII) && !(flags & (COMPLEXED | STRUCTURED)) &&
           (value->rank == SCALAR || value->rank == VECTOR);
}

// The characters of a simple character value in storage order, then a blank,
// a full stop and a NUL: the blank and the full stop end the last program.
// A plain allocation, freed by the caller.
static unsigned char* textbuffer(const pointer* value, size_t* length) {
    size_t count = value->data_pointer ? value->elements : 0;
    unsigned char* text = static_cast<unsigned char*>(std::malloc(count + 3));
    if (!text) exceptionjump(27);
    for (size_t i = 0; i < count; ++i) text[i] = value->data_pointer[i].Ascii.character;
    std::memcpy(text + count, " .", 3);
    *length = count;
    return text;
}

/* INPUT: one line of standard input, run above the stack as it is, so that
 * the line can take as operands only what it pushes itself. */

cell_outcomes input(level_state* running, pointer* pc) {
    if (running->sp > stacktop) [[unlikely]]
        return stackfull(running, pc);
    pointer* first = running->sp + 1;
    pointer* area = privatearea(running, INPUTAREA);
    int32_t count = compilenested(running, area, stdin, nullptr, END_AT_EOL);
    // The end of input met by this line ends the line only: the main loop
    // reads on, and a terminal may still have more to give.
    if (std::feof(stdin)) std::clearerr(stdin);
    if (count > 0)
        runnested(running, area, first, first);
    else
        releaseprogram(area);
    if (running->sp < first) {
        emptyvector(first);
        running->sp = first;
    } else if (running->sp > first) {
        exception(700, &running->sp, pc);
        pointer* top = running->sp;
        for (pointer* result = first; result < top; ++result) dropreference(result);
        *first = *top;
        running->sp = first;
    }
    return FINISHED;
}

/* EXECUTE: a function value is called; a text is compiled and run program by
 * program on this level's own frame. At level 0 a jump out of the text puts
 * back the text and every operand of the level, which the text may take as
 * its own (holdoperands): what it did to names, files and the terminal
 * stays done. */

cell_outcomes executeinstruction(level_state* running, pointer* pc) {
    pointer* top = running->sp;
    if (top->rank == FUNCTION) return callfunction(running, pc, CALLFORM);
    if (!simplecharacters(top)) {
        exception(995, &running->sp, pc);
        return FAILED;
    }
    size_t length;
    unsigned char* text = textbuffer(top, &length);
    try {
        holdoperands(running, running->subframe, top);
    } catch (const ErrorJump&) {
        std::free(text);
        throw;
    }
    dropreference(running->sp--);
    try {
        runprograms(running, EXECUTEAREA, nullptr, text, length);
    } catch (const ErrorJump&) {
        std::free(text);
        throw;
    }
    std::free(text);
    releaseoperands(running);
    return FINISHED;
}

/* ASSEMBLE: each program of a text becomes a function value, in a code block
 * of its own; nothing is run. */

// Turns the n cells compiled at the start of block (the end cell included)
// into a neadic function without locals: header copy, the program's cells,
// FUNCTIONEND and the end cell. Returns the function value.
static pointer programfunction(pointer* block, int32_t n) {
    // What can be refused comes before anything in the block moves, and a
    // refusal leaves the block and the program in it as they were.
    char* opening = stringdup(":");
    char* closing = afterblocks([] { return stringdup(";"); }, opening);
    const size_t cells = size_t(n) + 2;
    block = afterblocks([block, cells] { return static_cast<pointer*>(resizeblock(block, cells * sizeof(pointer))); },
                        opening, closing);
    pointer function{};
    function.rank = FUNCTION;
    function.type_details = ISFUNCTION;
    function.shape_pointer = reinterpret_cast<data*>(opening);
    function.element.function.arguments = -1;
    std::memmove(block + 1, block, size_t(n) * sizeof(pointer));
    pointer* end = block + n;
    *end = pointer{};
    end->rank = OPERATOR;
    end->type_details = ISOPERATOR;
    end->shape_pointer = reinterpret_cast<data*>(closing);
    end->element.operator_.verb = FUNCTIONEND;
    block[n + 1] = pointer{};
    function.data_pointer = reinterpret_cast<data*>(block);
    function.elements = static_cast<uint32_t>(n) + 1;
    block[0] = function;
    return function;
}

// One program of the text at *position as a function value: the one its
// leading definition describes, or the whole program made into one. False
// when the compilation was abandoned.
static bool assembleone(level_state* running, unsigned char** position, pointer* result) {
    pointer* block = static_cast<pointer*>(getblock(size_t(MAXINSTRUCTIONS) * sizeof(pointer)));
    int32_t n;
    try {
        n = compilenested(running, block, nullptr, position, NORMAL);
    } catch (const ErrorJump&) {  // the program in it is released already
        freeblock(block);
        throw;
    }
    if (n == 0 || block[0].rank == FUNCTION) {
        // The definition keeps its own code block; the rest of the program goes.
        if (n) *result = block[0];
        releaseprogram(n ? block + 1 : block);
        freeblock(block);
        return n != 0;
    }
    try {
        *result = programfunction(block, n);
    } catch (const ErrorJump&) {
        releaseprogram(block);
        freeblock(block);
        throw;
    }
    return true;
}

cell_outcomes assemble(level_state* running, pointer* pc) {
    if (!simplecharacters(running->sp)) {
        exception(981, &running->sp, pc);
        return FAILED;
    }
    size_t length;
    unsigned char* text = textbuffer(running->sp, &length);
    dropreference(running->sp--);
    unsigned char* position = text;
    try {
        // An empty text is one empty program, as its appended full stop says.
        do {
            if (running->sp > stacktop) [[unlikely]]
                exceptionthrow(806, &running->sp, pc);
            pointer function;
            if (!assembleone(running, &position, &function)) break;
            *++running->sp = function;
        } while (position < text + length);
    } catch (const ErrorJump&) {
        std::free(text);
        throw;
    }
    std::free(text);
    return FINISHED;
}

/* DISASSEMBLE: the structured text of the top, captured whole in memory. */

cell_outcomes disassemble(level_state* running, pointer* pc) {
    char* bytes = nullptr;
    size_t count = 0;
    FILE* stream = open_memstream(&bytes, &count);
    if (!stream) {
        exception(711, &running->sp, pc);
        return FAILED;
    }
    try {
        {
            printmark printing;
            disass(stream, "", *running->sp, 0, 1);
        }
        std::fclose(stream);
        stream = nullptr;
        pointer text;
        charactervalue(&text, bytes, count);
        dropreference(running->sp);
        *running->sp = text;
    } catch (const ErrorJump&) {
        if (stream) std::fclose(stream);
        std::free(bytes);
        throw;
    }
    std::free(bytes);
    return FINISHED;
}
