// rings.h: rings of values that hold only each other.
//
// Counts give back everything that no longer has a holder, except a ring: a
// function's code holds its private table, the table holds the value cells of
// its names, and a cell may hold a value that holds the function again (the
// function stored in its own private name, enclosed in a nested value there,
// reached through another function's table, or through addresses of cells
// whose table has gone). Once the last holder outside the ring goes, every
// count in it is held from inside, and nothing would ever reach zero.
//
// Every such ring passes through a value cell whose value holds a function,
// an address or a nested value, stored there by SET or ASSIGN: `watchring`
// records such a store into a cell that is not a global name's (a global
// name's cell is held by its table as long as the name is known, and a
// forgotten name's cell is emptied), and the record holds a count on the cell
// while it watches it. RESULT and REEVALUATE watch the cell of a result they
// remember, a global name's that the table holds only as long as the code
// block that remembered it lives: the trial takes the table's count on it for
// that block's. `collectrings` is called between top-level programs,
// when no instruction is running and every holder is counted. It takes the
// watched cells as the roots of a trial: from them it follows what each cell,
// code block and table holds (values with the counts their ways down take,
// the cells of code, the symbols of tables), and adds up the counts that the
// blocks so reached hold on each other. A block held more often than that,
// or a global name's cell, is held from outside, and so is everything it
// holds; what is left holds only itself. Its cells' values are taken out and
// released, which breaks every ring in it, and the rest goes by the counts.
//
// Holds it does not follow (a continuation's saved cells, a handle's
// substructure, a function or name cell stored as a data cell) only make a
// block look held from outside: the trial can keep a ring, never free what is
// held. A trial that finds more counts explained than a block has, or that
// outgrows its budget of steps, gives nothing back.
//
// A trial that gives nothing back keeps a survey of the few blocks it read
// (not the values under its cells): until one of them changes, a cell is
// newly watched, or SET, ASSIGN or RESULT stores into a cell it read, the
// next trial would find the same, and is not made.
//
// Who may jump: neither. A store whose record cannot be made is not watched.
#ifndef QUENTH_STORAGE_RINGS_H
#define QUENTH_STORAGE_RINGS_H

#include <cstddef>

#include "core/structures.h"

// After a store into the value cell `cell`, given by an address named `name`
// (null when it names none): watched when its value may hold a ring.
void watchring(pointer* cell, const char* name);

// Gives back the rings that nothing outside holds any more, and stops watching
// the cells whose values can no longer close one. Only between top-level
// programs.
void collectrings();

// The cells watched now, and the trials made since start-up (for tests).
size_t watchedcells();
size_t trialsmade();

#endif
