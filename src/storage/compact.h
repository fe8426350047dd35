// compact.h: the compact code text.
//
// A short spelling of a value or of code, made to serve as a symbol name (AT,
// GET, DO, FORGET, and the memo keys of RESULT and REEVALUATE). Equal values
// and equal code give equal texts; the text is never read back.
//
// Numbers use a digit alphabet of their own: the digit d (0 to 15) is the
// character 64 + d, "@" for 0 and "A" to "O" for 1 to 15, least significant
// first. Instructions are spelled by their two-character codes
// (`Addressnames`), each starting at an even position of the text.
//
// The text is built in a counted buffer that grows before every write, so no
// value, however long its strings or many its octonions, can overrun it.
#ifndef QUENTH_STORAGE_COMPACT_H
#define QUENTH_STORAGE_COMPACT_H

#include <cstddef>
#include <cstdint>

#include "core/structures.h"

// Each writes its text and a NUL, and returns the length before the NUL.
int itox(char* buffer, int32_t n);      // at most "-" and 8 digits
int rtox(char* buffer, double x);       // x finite and not 0; at most 24 bytes with the NUL
int realtox(char* buffer, double x);    // any real: NaN "X", +inf "", -inf "-"

// Buffer room that itox, rtox and realtox may need, NUL included.
constexpr size_t COMPACTNUMBER = 32;

// Appends the compact text of point at pos of the counted buffer *strspace,
// whose payload is *all bytes, and returns the new position (the text ends
// with a NUL there). When the text needs more room the buffer is replaced by a
// larger one and both *strspace and *all are updated; *strspace may start as
// null with *all 0. func is the nesting level, 0 at the top. Inside a mixed
// value an integral real cell is rewritten to an INTEGER, as the printer does.
// Exhausted storage is error 27 (a jump); the caller's buffer stays its own.
size_t TOAddr1(pointer point, int func, char** strspace, size_t* all, size_t pos);

// As TOAddr1, the text of a memo key of RESULT and REEVALUATE: different
// values and different code are spelled apart, not only equal ones alike.
// Every value has its rank and shape in front, an empty one the kind of its
// fill; a real 0 keeps its sign; a 16-bit character is marked "u"; a CHECK's
// or label's text has its length in front; every token is spelled by its
// number, so that tokens sharing a code, and a reduction, scan or outer
// product of the same function, are told apart.
size_t keytext1(pointer point, int func, char** strspace, size_t* all, size_t pos);

// The compact text of point as a new counted string cut to its length.
char* TOAddr(pointer point, int func);

#endif
