// elements.h: the element helpers that the monadic template, the dyadic
// engine and the reductions share.
#ifndef QUENTH_ELEMENTS_H
#define QUENTH_ELEMENTS_H

#include <cstdint>

#include "structures.h"

/* The empty-operand rule of the dyadic scalar functions, for the machine's
 * instruction and for a nested pair of the engine alike: when the right
 * operand is empty it is dropped and the left one is the result; otherwise,
 * when the left one is empty, it is dropped and the right one moves down into
 * its cell. The function itself is not applied. A value is empty by its flag,
 * or by a count of 0. */
enum class emptyside : uint8_t {
    neither,
    right,  // drop the top
    left,   // drop the cell below, the top moves down
};

inline bool isemptyvalue(const pointer& value) {
    return (value.type_details & ISEMPTY) || (value.rank >= 0 && value.elements == 0);
}

inline emptyside emptyoperand(const pointer& left, const pointer& right) {
    if (isemptyvalue(right)) [[unlikely]]
        return emptyside::right;
    if (isemptyvalue(left)) [[unlikely]]
        return emptyside::left;
    return emptyside::neither;
}

#endif
