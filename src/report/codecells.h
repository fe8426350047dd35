// codecells.h: the reading of code cells, for every writer of code.
//
// A code cell is a descriptor of negative rank (structures.h), and what its
// fields hold depends on its kind; in an instruction (OPERATOR) cell, on its
// verb as well. The compiler merges a reduction, a scan or an outer product
// into the operation before it, whose token moves to the adverb, and a
// condition into the operation it governs, whose own adverb moves on to the
// cell's element count. The printer's code cells (printcode.cpp) and the
// compact text (storage/compact.cpp) read cells through what follows, and
// each keeps only its own spelling of what it reads.
#ifndef QUENTH_REPORT_CODECELLS_H
#define QUENTH_REPORT_CODECELLS_H

#include <cstdint>
#include <cstring>

#include "core/structures.h"
#include "core/tokens.h"

// A cell of a code block or of a nested-value block holds a whole descriptor.
inline pointer descriptorin(const void* cell) {
    pointer point;
    std::memcpy(&point, cell, sizeof point);
    return point;
}

/* Name cells and numbered locals. */

// The name of a name, address or label cell, "" when it has none.
inline const char* codename(const pointer& cell) {
    return cell.shape_pointer ? reinterpret_cast<const char*>(cell.shape_pointer) : "";
}

// The prefix that marks a name's kind in program text (the kind is the
// adverb of an ADDRESS or VARIABLE cell): SAIG "_", SAIL "$", SLIL "."; the
// other kinds have none.
inline const char* namekindprefix(uint16_t kind) {
    switch (kind) {
    case SAIG: return "_";
    case SAIL: return "$";
    case SLIL: return ".";
    default: return "";
    }
}

// The 1-based number of a numbered local (LOCAL_VARIABLE, LOCAL_ADDRESS):
// its data cell holds the number - 1. 0 when it has no data cell.
inline int64_t localnumber(const pointer& cell) {
    return cell.data_pointer ? int64_t(cell.data_pointer->Integer.number) + 1 : 0;
}

/* Instruction cells. */

enum class instructionform : uint8_t {
    plain,        // the verb alone
    transfer,     // CHECK or JUMP: in program text, what follows starts a new line
    label,        // a NOOP that holds a label's name in its data field
    comment,      // a NOOP whose text is a comment
    conditional,  // IF_YES or IF_NO governing the operation in adverb
    derived,      // a reduction, scan or outer product of the function in adverb
};

struct instructionparts {
    instructionform form;
    uint16_t verb;            // the instruction; IF_YES or IF_NO for a conditional
    uint16_t adverb;          // the governed operation, the operand function or a modifier (MASK's edge)
    uint32_t modifier;        // a conditional: its operation's own modifier token, 0 for none
    const char* source;       // the text the compiler kept of the instruction, or null
    const char* datatext;     // the data field as text (a label's name; a CHECK's), or null
    uint32_t datalength;      // the bound of the data text: the cell's element count
};

inline instructionparts readinstruction(const pointer& cell) {
    instructionparts parts{};
    parts.verb = cell.element.operator_.verb;
    parts.adverb = cell.element.operator_.adverb;
    parts.source = cell.shape_pointer ? reinterpret_cast<const char*>(cell.shape_pointer) : nullptr;
    parts.datatext = reinterpret_cast<const char*>(cell.data_pointer);
    parts.datalength = cell.elements;
    switch (parts.verb) {
    case CHECK:
    case JUMP:
        parts.form = instructionform::transfer;
        break;
    case NOOP:
        parts.form = parts.datatext ? instructionform::label
                     : parts.source ? instructionform::comment
                                    : instructionform::plain;
        break;
    case IF_YES:
    case IF_NO:
        if (parts.adverb == FUNCTIONKIND) break;
        parts.form = instructionform::conditional;
        parts.modifier = cell.elements;
        break;
    case OUTERPRODUCT:
    case SCAN:
    case SCANAXIS:
    case SCANLASTAXIS:
    case REDUCE:
    case REDUCEAXIS:
    case REDUCELASTAXIS:
    case REDUCENWISE:
    case REDUCENWISEAXIS:
    case REDUCENWISELASTAXIS:
        parts.form = instructionform::derived;
        break;
    default:
        break;
    }
    return parts;
}

/* Functions. */

// Visits each cell of the body of a function value or header cell: from cell
// 1 of its code block up to the END cell, and never past cell `elements`,
// which is the END cell of a function value and the FUNCTIONEND cell of a
// header copy.
template <typename Each>
void forbodycells(const pointer& function, Each&& eachcell) {
    if (!function.data_pointer) return;
    for (uint32_t i = 1; i <= function.elements; ++i) {
        const pointer cell = descriptorin(&function.data_pointer[i]);
        if (cell.type_details == END) break;
        eachcell(cell);
    }
}

#endif
