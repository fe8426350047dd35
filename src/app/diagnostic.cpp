// diagnostic.cpp: the diagnostic printers and the instruction-name lengths.
#include "app/diagnostic.h"

#include <cstdio>
#include <cstring>

#include "report/exception.h"
#include "report/printer.h"
#include "storage/references.h"

// Prints the flags and cells of the interpreter's values to standard output, fills the table of
// instruction-name lengths, and adds holds to the blocks of nested values. The printers build on
// one another: `at` writes a cell's flags through `detail_type`, then its rank, shape and block
// counts, and leaves the value itself to `disass`. `referencestruct` and `referencestructa` call
// each other to walk a nested value down to its flat parts.
unsigned char Instructionlengths[NUMBER_OF_TOKENS];

// Each length counts the terminating null, so a three-letter name gets 4. The table holds zeros
// until this has run.
void initinstrlens() {
    for (int token = 0; token < END_OF_TOKENS; ++token)
        Instructionlengths[token] = static_cast<unsigned char>(std::strlen(Instructions[token]) + 1);
    Instructionlengths[END_OF_TOKENS] = 0;
}

namespace {

struct FlagName {
    uint32_t flag;
    // The leading blank is part of the name, so matching names can be written one after another
    // without a separator.
    const char* name;
};

// In the order they are written; CONDITIONAL, YES and ISOPERATOR follow apart,
// and RIGHTSCALAR is never named.
constexpr FlagName flagnames[] = {
    {ISVARIABLE, " ISVARIABLE"},     {ISLOCAL, " ISLOCAL"},
    {ISADDRESS, " ISADDRESS"},       {ISFUNCTION, " ISFUNCTION"},
    {INOUT, " INOUT"},               {COMPLEXED, " COMPLEXED"},
    {GLOBAL, " GLOBAL"},             {GLOBALCHANGE, " GLOBALCHANGE"},
    {STRUCTURED, " STRUCTURED"},     {HASASCII, " HASASCII"},
    {HASUNICODE, " HASUNICODE"},     {HASINTEGER, " HASINTEGER"},
    {HASREAL, " HASREAL"},           {HASCOMPLEX, " HASCOMPLEX"},
    {HASQUATERNION, " HASQUATERNION"}, {HASOCTONION, " HASOCTONION"},
    {HASFUNCTION, " HASFUNCTION"},   {ISSCALAR, " ISSCALAR"},
    {ISONEELEMENT, " ISONEELEMENT"}, {ISVECTOR, " ISVECTOR"},
    {ISARRAY, " ISARRAY"},           {ISSTRUCTURE, " ISSTRUCTURE"},
    {ISEMPTY, " ISEMPTY"},           {HASFILE, " HASFILE"},
    {ISPROBABLE, " ISPROBABLE"},     {SAMERANK, " SAMERANK"},
    {LEFTSCALAR, " LEFTSCALAR"},
};

// The names of the cell kinds by rank + 10 (END for -10, ARRAY for 1 and up).
constexpr const char* ranknames[] = {
    "END",      "LOCAL VARIABLE", "LOCAL ADDRESS", "ADDRESS", "OPERATOR", "FUNCTION",
    "VARIABLE", "LABEL",          "UNUSED",        "INVALID", "SCALAR",   "ARRAY",
};

}  // namespace

void detail_type(const char* label, uint32_t flags) {
    std::printf(" %s", label ? label : "");
    if (flags == 0) {
        std::fputs(" END", stdout);
    } else {
        for (const FlagName& entry : flagnames)
            if (flags & entry.flag) std::fputs(entry.name, stdout);
        // YES is looked at only together with CONDITIONAL; on its own it prints nothing.
        if (flags & CONDITIONAL) std::fputs(flags & YES ? " CONDITIONAL YES" : " CONDITIONAL NO", stdout);
        if (flags & ISOPERATOR) std::fputs(" ISOPERATOR", stdout);
    }
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void type(uint32_t flags) { detail_type("", flags); }

// -777 stands for a null pointer, which keeps "no block" apart from a block's count.
long refr(const void* block) { return block ? blockcount(block) : -777; }

void at(pointer* pp) {
    if (!pp) return;
    const pointer& point = *pp;
    detail_type("", point.type_details);
    // Ranks -10 to 1 map to indexes 0 to 11: rank 0 gives index 10, SCALAR. From rank 2 up the
    // number itself is printed.
    if (point.rank >= -10 && point.rank < 2)
        std::fputs(ranknames[point.rank + 10], stdout);
    else
        std::printf("rank %d", point.rank);
    if (point.rank == FUNCTION)
        std::printf(" arguments %d, locals %d,", point.element.function.arguments, point.element.function.locals);
    else
        std::printf(" depth %d,", point.element.depth);
    std::printf(" elements %u ", point.elements);
    // The flags decide how `shape_pointer` is read: as axis lengths for a plain value, as
    // characters for a variable, address, function or operator. A scalar has no axes and prints
    // empty brackets.
    if (!(point.type_details & (ISVARIABLE | ISADDRESS | ISFUNCTION | ISOPERATOR))) {
        std::fputs(" shape: [ ", stdout);
        if (point.shape_pointer)
            for (int32_t axis = 0; axis < point.rank; ++axis)
                std::printf("%ld ", static_cast<long>(point.shape_pointer[axis].Integer.number));
        std::fputs("]\n", stdout);
    } else if (point.shape_pointer) {
        std::printf("%s\n", reinterpret_cast<const char*>(point.shape_pointer));
    }
    std::printf("refr(data_pointer) %ld, refr(shape_pointer) %ld", refr(point.data_pointer), refr(point.shape_pointer));
    if (point.type_details == 0) {
        if (point.shape_pointer)
            std::printf(", refr(shape_pointer) %ld\n", refr(point.shape_pointer));
        else
            std::fputs(", refr(shape_pointer) NONE\n", stdout);
    }
    {
        const printmark marked;
        disass(stdout, "\n", point, 0, 1);
    }
    std::fputs("\n\n", stdout);
}

// Adds one hold per path to a block, so a sub-array found in two cells is held twice. A value with
// one flat sub-array takes five holds: its data and shape, then the sub-array's own cell, data and
// shape.
void referencestruct(pointer* pp) {
    if (!pp) return;
    holdblock(pp->data_pointer);
    holdblock(pp->shape_pointer);
    // Without these flags no element is searched for further blocks, so a flat value is finished
    // here whatever its length.
    if (!(pp->type_details & (STRUCTURED | HASOCTONION)) || !pp->data_pointer) return;
    for (uint32_t i = 0; i < pp->elements; ++i) {
        data& cell = pp->data_pointer[i];
        if (cell.head.type == SUBARRAY)
            referencestructa(static_cast<pointer*>(cell.Subarray.pointer));
        else if (cell.head.type == OCTONION)
            holdblock(cell.Subarray.pointer);
    }
}

// A sub-array's `pointer` cell lies in a counted block of its own, which needs a hold besides
// those on its data and shape.
void referencestructa(pointer* pp) {
    if (!pp) return;
    holdblock(pp);
    referencestruct(pp);
}

void DumpAll(const char*) {}
