// nested.h: nested runs, and compiling while a program runs.
//
// EACH, MASK, LOOP and RESULT run a function body one level deeper through
// `bodyruns`, which leaves nothing behind when a jump passes through.
//
// INPUT, EXECUTE and ASSEMBLE (and the file readers READ and LOAD) call the
// compiler again on a private area of the running level and run what it
// wrote one level deeper. The pieces they share:
//
//   compilenested   one compilation, under the signals of the run
//   runnested       one nested run of a compiled area, then its release
//   runprograms     both, one program at a time, over a text or a stream:
//                   the step a file reader needs
//
// A machine check inside a nested run ends only the nested level; its top
// comes back and the instruction goes on. An operation's jump passes through
// to the innermost recovery point: on the way the area being run is released
// (and EXECUTE's text buffer freed), so that nothing it owns is lost.
#ifndef QUENTH_MACHINE_NESTED_H
#define QUENTH_MACHINE_NESTED_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "machine/machine.h"

// A series of runs of one body, each on a frame of its own (the elements of
// EACH, the neighbourhoods of MASK, the passes of LOOP, the one run of
// RESULT): the level the first run opens is kept for the others, each of
// which only sets it up anew, and closed when the series goes; between two
// runs only the instruction that makes them works, and it starts no run of
// its own.
// run: runs code (a body's first cell) as a nested machine one level below
// `level`, on the frame frame ... subframe with the top top, and returns the
// top it left; *failed, when asked for, tells whether the run ended through
// its error exit. A run that cannot begin for want of levels releases the
// cells from frame up and jumps with 806. When an operation's error jumps out of it,
// the levels it opened are taken down (their scopes popped, the function
// values and set-aside values of calls released) and every cell from frame up
// to the innermost top is released before the jump goes on: the run leaves
// nothing behind, and the series' level is closed at once.
class bodyruns {
public:
    bodyruns() = default;
    ~bodyruns();
    bodyruns(const bodyruns&) = delete;
    bodyruns& operator=(const bodyruns&) = delete;
    pointer* run(pointer* code, symtabs* chain, pointer* frame, pointer* subframe, pointer* top, pointer* quads,
                 unsigned level, bool* failed = nullptr);

private:
    level_state* running = nullptr;  // the level, once the first run has opened it
    unsigned base = 0;               // the depth of levels and the count of nested runs before it
    unsigned nest = 0;
};

// Compiles one program into area from *text (when text is given) or from
// stream, under the signals of the run: an interrupt while it waits for the
// stream ends the reading and the program that asked for it. Returns fill's
// count: 0 when it abandoned the compilation (BREAK, exhausted storage, a
// caught fault).
int32_t compilenested(level_state* running, pointer* area, FILE* stream, unsigned char** text, int flags);

// Runs the program in area one level deeper than a, with the given frame and
// subframe, from a's top, and makes the returned top a's top. The time and
// the operations of the nested run are not charged to a's instruction. The
// area is released afterwards, also when a jump passes through.
void runnested(level_state* running, pointer* area, pointer* frame, pointer* subframe);

// Compiles and runs, program by program, on a's own frame and subframe (the
// programs work on a's operands as if they stood in a's code), using a's
// private area `which` (EXECUTEAREA, READAREA, ...).
//   text given: the programs of text, whose own characters are the first
//     length bytes (the caller appends " ." and a NUL); it stops when the
//     text position reaches the end of those characters, or when a
//     compilation is abandoned (the rest of the text is dropped, since the
//     same piece would be abandoned again).
//   text null: the programs of stream, up to its end or up to a program that
//     begins with ENDPROCESS (which is not run); a program whose compilation
//     is abandoned is not run and reading goes on after it.
// False when the stream's text was cut short: it ended inside a form still
// open (a constant, a string, a comment, a quoted name, a definition), or a
// read of it failed. The program cut short is not run, and nothing more is
// read.
bool runprograms(level_state* running, unsigned which, FILE* stream, unsigned char* text, size_t length);

// INPUT, EXECUTE, ASSEMBLE and DISASSEMBLE are rows of the table of
// operations (core/operationtable.h), which declares them: `input`,
// `executeinstruction`, `assemble` and `disassemble`.

#endif
