// operationtable.h: the one table of operations, keyed by token.
//
// QUENTH_OPERATIONS has one row per token, in the order of QUENTH_TOKENS (a
// compile-time check below holds the two lists to each other):
//
//     X(token, form, operation, role[, hook])
//
//   form       how the machine calls the operation (`callingform`); `unbuilt`
//              for a token that has no operation yet, which the machine reports
//              as error 993 with its operands left on the stack, and `machine`
//              for the machine's own work (control, stack words, calls, names),
//              a case of the one switch in machine.cpp
//              `dyadicscalar` is a dyadic scalar function on the dyadic engine:
//              called by address, with the fold of its reductions over plain
//              runs beside it (the function's name followed by `runs`, which
//              QUENTH_DYADIC_SCALAR in dyadic/scalarfunction.h defines with the
//              function); `dyadicalone` one whose reductions never ask for
//              such a fold (foldsbyruns: it does not fold, or its inline fold
//              takes every argument that a fold of runs could), without it
//              (QUENTH_DYADIC_SCALAR_ALONE)
//   operation  the function; for `unbuilt` and `machine` rows only a name for
//              the reader, never compiled
//   role       what the reductions do with the function (`reductionrole`)
//   hook       the idle vector-coprocessor hook, for the scalar functions
//
// The table also declares every operation and every hook it names, with the
// type its form gives: an operation is declared nowhere else. So a function
// the table does not name has no declaration and fails the build
// (-Werror=missing-declarations); a function the table names but nobody
// defines fails the link; a definition of another type, a static one, or one
// whose row still says `unbuilt` does not compile or does not link.
#ifndef QUENTH_CORE_OPERATIONTABLE_H
#define QUENTH_CORE_OPERATIONTABLE_H

#include <cstdint>
#include <type_traits>

#include "core/structures.h"
#include "core/tokens.h"

struct level_state;

/* What the operations answer. */

// How a cell or an instruction ends, as the machine's loop goes on after it:
// what a `withstate` operation returns.
enum cell_outcomes : unsigned char {
    FINISHED,       // normally: the instruction is timed, then the after-cell step
    CONTINUED,      // straight to the next cell, untimed (TRACE, STEP, RUN, comments)
    FAILED,         // reported: the level takes its error exit
    ENTERED,        // a level was pushed: the loop goes on in it
    ENDED,          // the level ends (end cell, FUNCTIONEND, ...), its top in sp
    GOVERNED,       // a modifier cell: the instruction it governs runs now, from `governed`
};

// The answer of a body that reports its errors and returns, rather than
// jumping: `reported` once the error has gone through `exception`, every
// operand then as it was; `none` when the body did its work. The caller
// chooses where the error goes on; the machine takes the level's error exit
// (`outcomeof`). Such a body still jumps where every operation does: for
// exhausted storage (27), an interrupt, or a walk too deep for the C stack
// (806).
enum class [[nodiscard]] refusal : bool { none, reported };

// A refusal as the level's outcome: FAILED after the report, else FINISHED.
constexpr cell_outcomes outcomeof(refusal answer) { return answer == refusal::reported ? FAILED : FINISHED; }

/* The calling forms. In every form pc is the current instruction cell (for
 * reports, and for the reductions the function to fold in its adverb) and
 * quads the level's row of system-variable cells. */
enum class callingform : uint8_t {
    unbuilt,        // not built: error 993, the operands stay
    machine,        // the machine's own switch
    inplace,        // rewrites the top descriptor in place (the monadic scalar functions)
    byaddress,      // works through the address of the stack pointer: a dyadic function leaves
                    // its result below the old top and lowers the top by one cell
    twodescriptors, // left (below the top) and right (the top): refusal::none when done, the
                    // right consumed and the left holding the result; refusal::reported after
                    // reporting, both as they were
    refusing,       // works through the address of the stack pointer as `byaddress` does, or
                    // reports and returns refusal::reported with its operands as they were,
                    // which is the level's error exit
    reentrant,      // runs nested levels of the machine (`machine` at the level + 1) and
                    // returns the new top, or null after reporting: the level's error exit
    withstate,      // works on the level itself (its frame, its level, its code, its last
                    // CHECK, the current cell) and returns how the cell ends (cell_outcomes)
};

struct reductionwork;

using inplaceoperation = void(pointer* top, pointer* pc, pointer* quads);
using byaddressoperation = void(pointer** spp, pointer* pc, pointer* quads);
// A dyadic scalar function as the reductions and nested pairs call it.
using dyadicfunction = byaddressoperation*;
using descriptorsoperation = refusal(pointer* left, pointer* right, pointer* pc);
using refusingoperation = refusal(pointer** spp, pointer* pc, pointer* quads);
// The fold of a reduction's runs by a dyadic scalar function's own element
// rules, for a homogeneous argument: run j starts runstep * j cells after the
// first, its cells cellstep apart. True when every run is folded and its
// result written; false, with nothing written, when the runs must go through
// the function pair by pair (a kind the fold does not take, or a pair that the
// function refuses, so that the function reports it).
using runsoperation = bool(reductionwork& work, size_t runstep, size_t cellstep, bool lefttoright);
using reentrantoperation = pointer*(level_state* level, pointer* pc);
using stateoperation = cell_outcomes(level_state* level, pointer* pc);

// The idle coprocessor hooks: the function's arguments and a processor number.
using monadichook = void(pointer* sp, pointer* pc, pointer* quads, uint32_t this_processor);
using dyadichook = void(pointer** spp, pointer* pc, pointer* quads, uint32_t this_processor);

/* The roles in the reductions. */
enum class Fold : uint8_t {
    LeftToRight,    // ((x0 f x1) f x2) ... f x(L-1)
    RightToLeft,    // x0 f (x1 f (... f x(L-1)))
};

enum class Inline : uint8_t {
    Never,      // always through the dyadic function
    Add,        // inline unless the argument is nested (STRUCTURED)
    Uniform,    // inline when the argument is neither COMPLEXED nor STRUCTURED
};

struct reductionrole {
    bool folds = false;             // false: a reduction of the function is error 79
    Fold fold = Fold::LeftToRight;
    bool refusescharacters = false; // error 75 for an argument with HASASCII or HASUNICODE
    Inline inlined = Inline::Never;
};

// Whether the reductions of a function of this role may ask for the fold of
// its runs: not where it does not fold, nor for ADD, whose inline fold takes
// every argument but a nested one (which no fold of runs takes either).
// Inline::Uniform leaves it the mixed arguments.
constexpr bool foldsbyruns(reductionrole role) { return role.folds && role.inlined != Inline::Add; }

inline constexpr bool numbersonly = true;   // refusescharacters
inline constexpr bool anycells = false;
inline constexpr reductionrole nofold{};
constexpr reductionrole leftfold(bool refusescharacters, Inline inlined = Inline::Never) {
    return {true, Fold::LeftToRight, refusescharacters, inlined};
}
constexpr reductionrole rightfold(bool refusescharacters, Inline inlined = Inline::Never) {
    return {true, Fold::RightToLeft, refusescharacters, inlined};
}

/* The table. */
#define QUENTH_OPERATIONS(X) \
    X(INPUT, withstate, input, nofold)                                                      \
    X(QUOTEDIN, withstate, quotedin, nofold)                                                \
    X(TIME, withstate, juliandate, nofold)                                                  \
    X(VARIABLES, withstate, listvariables, nofold)                                          \
    X(FUNCTIONS, withstate, listfunctions, nofold)                                          \
    X(POSITION, machine, position, nofold)                                                  \
    X(CONJUGATE, inplace, conjugate, nofold, vec_conjugate)                                 \
    X(NEGATIVE, inplace, negative, nofold, vec_negative)                                    \
    X(SIGNUM, inplace, signum, nofold, vec_signum)                                          \
    X(DIRECTION, inplace, direction, nofold, vec_direction)                                 \
    X(RECIPROCAL, inplace, reciprocal, nofold, vec_reciprocal)                              \
    X(MAGNITUDE, inplace, magnitude, nofold, vec_magnitude)                                 \
    X(BINARY, inplace, binary, nofold, vec_binary)                                          \
    X(NUMBER, inplace, number, nofold, vec_number)                                          \
    X(POLAR, inplace, polar, nofold, vec_polar)                                             \
    X(DEG, inplace, deg, nofold, vec_deg)                                                   \
    X(RAD, inplace, rad, nofold, vec_rad)                                                   \
    X(CARTESIAN, inplace, cartesian, nofold, vec_cartesian)                                 \
    X(FLOOR, inplace, flooring, nofold, vec_flooring)                                       \
    X(CEILING, inplace, ceiling, nofold, vec_ceiling)                                       \
    X(TRUNCATE, inplace, Truncate, nofold, vec_Truncate)                                    \
    X(EXPONENTIAL, inplace, exponential, nofold, vec_exponential)                           \
    X(NATURALLOG, inplace, naturallog, nofold, vec_naturallog)                              \
    X(PITIMES, inplace, pitimes, nofold, vec_pitimes)                                       \
    X(FACTORIAL, inplace, factorial, nofold, vec_factorial)                                 \
    X(NOT, inplace, Not, nofold, vec_not)                                                   \
    X(BOOLEAN, inplace, boolean, nofold, vec_boolean)                                       \
    X(LOGICAL, inplace, logical, nofold, vec_logical)                                       \
    X(PROBABLY, inplace, probably, nofold, vec_probably)                                    \
    X(CONTRADICTION, inplace, contradiction, nofold, vec_contradiction)                     \
    X(ISBOOLEAN, inplace, isboolean, nofold, vec_isboolean)                                 \
    X(ISLOGICAL, inplace, islogical, nofold, vec_islogical)                                 \
    X(ISBINARY, inplace, isbinary, nofold, vec_isbinary)                                    \
    X(ISNUMBER, inplace, isnumber, nofold, vec_isnumber)                                    \
    X(ISCARTESIAN, inplace, iscartesian, nofold, vec_iscartesian)                           \
    X(ISPOLAR, inplace, ispolar, nofold, vec_ispolar)                                       \
    X(ROLL, inplace, roll, nofold, vec_roll)                                                \
    X(RANDOM, inplace, Random, nofold, vec_Random)                                          \
    X(SIN, unbuilt, none, nofold)                                                           \
    X(COSIN, unbuilt, none, nofold)                                                         \
    X(TAN, unbuilt, none, nofold)                                                           \
    X(COTAN, unbuilt, none, nofold)                                                         \
    X(SECANS, unbuilt, none, nofold)                                                        \
    X(COSEC, unbuilt, none, nofold)                                                         \
    X(ASIN, unbuilt, none, nofold)                                                          \
    X(ACOSIN, unbuilt, none, nofold)                                                        \
    X(ATAN, unbuilt, none, nofold)                                                          \
    X(ACOTAN, unbuilt, none, nofold)                                                        \
    X(ASEC, unbuilt, none, nofold)                                                          \
    X(ACOSEC, unbuilt, none, nofold)                                                        \
    X(SINH, unbuilt, none, nofold)                                                          \
    X(COSINH, unbuilt, none, nofold)                                                        \
    X(TANH, unbuilt, none, nofold)                                                          \
    X(COTANH, unbuilt, none, nofold)                                                        \
    X(SECH, unbuilt, none, nofold)                                                          \
    X(COSECH, unbuilt, none, nofold)                                                        \
    X(ASINH, unbuilt, none, nofold)                                                         \
    X(ACOSINH, unbuilt, none, nofold)                                                       \
    X(ATANH, unbuilt, none, nofold)                                                         \
    X(ACOTANH, unbuilt, none, nofold)                                                       \
    X(ASECH, unbuilt, none, nofold)                                                         \
    X(ACOSECH, unbuilt, none, nofold)                                                       \
    X(SQUARE, unbuilt, none, nofold)                                                        \
    X(CUBE, unbuilt, none, nofold)                                                          \
    X(SQRT, unbuilt, none, nofold)                                                          \
    X(CBRT, unbuilt, none, nofold)                                                          \
    X(POW2, unbuilt, none, nofold)                                                          \
    X(POWE, unbuilt, none, nofold)                                                          \
    X(POW10, unbuilt, none, nofold)                                                         \
    X(LD, unbuilt, none, nofold)                                                            \
    X(LOG, unbuilt, none, nofold)                                                           \
    X(OUTPUT, withstate, outputtop, nofold)                                                 \
    X(PRINT, withstate, printtop, nofold)                                                   \
    X(READ, withstate, readfile, nofold)                                                    \
    X(TEXTREAD, withstate, textread, nofold)                                                \
    X(SAVE, withstate, saveworkspace, nofold)                                               \
    X(LOAD, withstate, loadworkspace, nofold)                                               \
    X(DUMPSTACK, withstate, dumpstackfile, nofold)                                          \
    X(REMEMBER, withstate, rememberfile, nofold)                                            \
    X(ENASCII, byaddress, enascii, nofold)                                                \
    X(ENCAPSULATE, byaddress, encapsulate, nofold)                                        \
    X(DEASCII, byaddress, deascii, nofold)                                                \
    X(DECAPSULATE, byaddress, decapsulate, nofold)                                        \
    X(RAVEL, byaddress, ravel, nofold)                                                      \
    X(RAVELAXIS, byaddress, inert, nofold)                                                  \
    X(TABLE, byaddress, inert, nofold)                                                      \
    X(ENCLOSE, refusing, enclose, nofold)                                                   \
    X(ENCLOSEAXIS, byaddress, inert, nofold)                                                \
    X(DISCLOSE, refusing, disclose, nofold)                                                 \
    X(DISCLOSEAXIS, byaddress, inert, nofold)                                               \
    X(FIRST, refusing, first, nofold)                                                       \
    X(REST, refusing, rest, nofold)                                                         \
    X(INTERVAL, byaddress, interval, nofold)                                                \
    X(ENLIST, refusing, enlist, nofold)                                                     \
    X(GROUP, byaddress, group, nofold)                                                      \
    X(GRADEUP, byaddress, inert, nofold)                                                    \
    X(GRADEDOWN, byaddress, inert, nofold)                                                  \
    X(MATRIXINVERSE, byaddress, inert, nofold)                                              \
    X(FORMAT, byaddress, inert, nofold)                                                     \
    X(ASSEMBLE, withstate, assemble, nofold)                                                \
    X(DISASSEMBLE, withstate, disassemble, nofold)                                          \
    X(REVERSE, byaddress, reverse, nofold)                                                  \
    X(REVERSEAXIS, byaddress, inert, nofold)                                                \
    X(REVERSELASTAXIS, byaddress, inert, nofold)                                            \
    X(TRANSPOSE, byaddress, inert, nofold)                                                  \
    X(SHAPE, byaddress, shape, nofold)                                                      \
    X(RANK, byaddress, rankof, nofold)                                                      \
    X(DEPTH, byaddress, depthof, nofold)                                                    \
    X(SLEEP, withstate, sleeptop, nofold)                                                   \
    X(WAIT, withstate, waitkey, nofold)                                                     \
    X(EXECUTE, withstate, executeinstruction, nofold)                                       \
    X(LOOP, withstate, loop, nofold)                                                        \
    X(RESULT, withstate, resultof, nofold)                                                  \
    X(REEVAL, withstate, reevaluate, nofold)                                                \
    X(OPER, byaddress, makeoperator, nofold)                                                \
    X(AT, withstate, addressof, nofold)                                                     \
    X(GET, withstate, getvalue, nofold)                                                     \
    X(DO, withstate, doname, nofold)                                                        \
    X(ADD, dyadicalone, add, leftfold(numbersonly, Inline::Add), vec_add)                   \
    X(SUBTRACT, dyadicscalar, subtract, rightfold(numbersonly, Inline::Uniform), vec_subtract) \
    X(MULTIPLY, dyadicscalar, multiply, rightfold(numbersonly, Inline::Uniform), vec_multiply) \
    X(DIVIDE, dyadicscalar, divide, rightfold(numbersonly, Inline::Uniform), vec_divide)    \
    X(RESIDUE, dyadicscalar, residue, rightfold(numbersonly), vec_residue)                  \
    X(MINIMUM, dyadicscalar, minimum, rightfold(anycells), vec_minimum)                     \
    X(MAXIMUM, dyadicscalar, maximum, rightfold(anycells), vec_maximum)                     \
    X(POWER, dyadicscalar, power, rightfold(numbersonly), vec_power)                        \
    X(LOGARITHM, dyadicscalar, logarithm, rightfold(numbersonly), vec_logarithm)            \
    X(CIRCULAR, byaddress, circular, rightfold(numbersonly), vec_circular)                  \
    X(BINOMIAL, dyadicscalar, binomial, rightfold(numbersonly), vec_binomial)               \
    X(AND, dyadicscalar, And, leftfold(numbersonly), vec_and)                               \
    X(OR, dyadicscalar, Or, leftfold(numbersonly), vec_or)                                  \
    X(NAND, dyadicalone, nand, nofold, vec_nand)                                            \
    X(NOR, dyadicalone, nor, nofold, vec_nor)                                               \
    X(STRONGAND, dyadicscalar, strongand, leftfold(numbersonly), vec_strongand)             \
    X(STRONGOR, dyadicscalar, strongor, leftfold(numbersonly), vec_strongor)                \
    X(STRONGNAND, dyadicscalar, strongnand, leftfold(numbersonly), vec_strongnand)          \
    X(STRONGNOR, dyadicscalar, strongnor, leftfold(numbersonly), vec_strongnor)             \
    X(IDENTICAL, dyadicscalar, identical, rightfold(anycells), vec_identical)               \
    X(NOTIDENTICAL, dyadicscalar, notidentical, rightfold(anycells), vec_notidentical)      \
    X(LESS, dyadicscalar, less, rightfold(anycells), vec_less)                              \
    X(NOTGREATER, dyadicscalar, notgreater, rightfold(anycells), vec_notgreater)            \
    X(EQUIVALENT, dyadicscalar, equivalent, rightfold(anycells), vec_equivalent)            \
    X(NOTLESS, dyadicscalar, notless, rightfold(anycells), vec_notless)                     \
    X(GREATER, dyadicscalar, greater, leftfold(anycells), vec_greater)                      \
    X(NOTEQUIVALENT, dyadicscalar, notequivalent, rightfold(anycells), vec_notequivalent)   \
    X(WRITE, withstate, writefile, nofold)                                                  \
    X(APPEND, withstate, appendfile, nofold)                                                \
    X(TEXTWRITE, withstate, textwrite, nofold)                                              \
    X(TEXTAPPEND, withstate, textappend, nofold)                                            \
    X(OPEN, withstate, openhandle, nofold)                                                  \
    X(CLOSE, withstate, closehandle, nofold)                                                \
    X(DATAIN, withstate, nofileaction, nofold)                                              \
    X(DATAOUT, withstate, nofileaction, nofold)                                             \
    X(SEEK, withstate, nofileaction, nofold)                                                \
    X(REWIND, withstate, rewindhandle, nofold)                                              \
    X(RESHAPE, twodescriptors, reshape, nofold)                                             \
    X(CATENATE, refusing, catenate, nofold)                                                 \
    X(CATENATEAXIS, byaddress, inert, nofold)                                               \
    X(CATENATELASTAXIS, byaddress, inert, nofold)                                           \
    X(LAMINATE, byaddress, inert, nofold)                                                   \
    X(PARTITION, byaddress, inert, nofold)                                                  \
    X(PARTITIONAXIS, byaddress, inert, nofold)                                              \
    X(PICK, byaddress, inert, nofold)                                                       \
    X(DROP, byaddress, inert, nofold)                                                       \
    X(DROPAXIS, byaddress, inert, nofold)                                                   \
    X(TAKE, byaddress, inert, nofold)                                                       \
    X(TAKEAXIS, byaddress, inert, nofold)                                                   \
    X(WITHOUT, byaddress, inert, nofold)                                                    \
    X(INDEXOF, byaddress, inert, nofold)                                                    \
    X(MEMBER, byaddress, inert, nofold)                                                     \
    X(GRADEUPCOLLATING, byaddress, inert, nofold)                                           \
    X(GRADEDOWNCOLLATING, byaddress, inert, nofold)                                         \
    X(DEAL, refusing, deal, nofold)                                                         \
    X(FIND, unbuilt, none, nofold)                                                          \
    X(ENCODE, unbuilt, none, nofold)                                                        \
    X(DECODE, unbuilt, none, nofold)                                                        \
    X(MATRIXDIVIDE, unbuilt, none, nofold)                                                  \
    X(MATCH, refusing, matching, nofold)                                                    \
    X(FORMATSPECIFIED, unbuilt, none, nofold)                                               \
    X(INDEXING, unbuilt, none, nofold)                                                      \
    X(INDEX, unbuilt, none, nofold)                                                         \
    X(INDEXAXIS, unbuilt, none, nofold)                                                     \
    X(EXPAND, unbuilt, none, nofold)                                                        \
    X(EXPANDAXIS, unbuilt, none, nofold)                                                    \
    X(EXPANDLASTAXIS, unbuilt, none, nofold)                                                \
    X(OUTERPRODUCT, unbuilt, none, nofold)                                                  \
    X(INNERPRODUCT, unbuilt, none, nofold)                                                  \
    X(SCAN, unbuilt, none, nofold)                                                          \
    X(SCANAXIS, unbuilt, none, nofold)                                                      \
    X(SCANLASTAXIS, unbuilt, none, nofold)                                                  \
    X(REDUCE, byaddress, reduce, nofold)                                                    \
    X(REDUCEAXIS, unbuilt, none, nofold)                                                    \
    X(REDUCELASTAXIS, byaddress, reducelastaxis, nofold)                                    \
    X(REDUCENWISE, unbuilt, none, nofold)                                                   \
    X(REDUCENWISEAXIS, unbuilt, none, nofold)                                               \
    X(REDUCENWISELASTAXIS, unbuilt, none, nofold)                                           \
    X(COMPRESS, refusing, compress, nofold)                                                 \
    X(COMPRESSAXIS, unbuilt, none, nofold)                                                  \
    X(COMPRESSLASTAXIS, refusing, compresslastaxis, nofold)                                 \
    X(REPLICATE, refusing, replicate, nofold)                                               \
    X(REPLICATEAXIS, unbuilt, none, nofold)                                                 \
    X(REPLICATELASTAXIS, unbuilt, none, nofold)                                             \
    X(ROTATE, unbuilt, none, nofold)                                                        \
    X(ROTATEAXIS, unbuilt, none, nofold)                                                    \
    X(ROTATELASTAXIS, unbuilt, none, nofold)                                                \
    X(TRANSPOSEGENERAL, unbuilt, none, nofold)                                              \
    X(INTRODUCE, unbuilt, none, nofold)                                                     \
    X(EXTRODUCE, unbuilt, none, nofold)                                                     \
    X(MASK, reentrant, masking, nofold)                                                     \
    X(EACH, reentrant, each, nofold)                                                        \
    X(CONTEXT, machine, context, nofold)                                                    \
    X(ASSIGN, machine, assign, nofold)                                                      \
    X(SET, machine, assign, nofold)                                                         \
    X(FORGET, machine, forget, nofold)                                                      \
    X(IF, withstate, conditional, nofold)                                                   \
    X(CLEAR, machine, clearlevel, nofold)                                                   \
    X(DISCARD, machine, discardtop, nofold)                                                 \
    X(RIGHT, machine, righttop, nofold)                                                     \
    X(SWAP, machine, swaptop, nofold)                                                       \
    X(DIP, machine, dip, nofold)                                                            \
    X(DEEP, machine, dip, nofold)                                                           \
    X(PEEK, unbuilt, none, nofold)                                                          \
    X(POKE, unbuilt, none, nofold)                                                          \
    X(GOTO, unbuilt, none, nofold)                                                          \
    X(JUMP, withstate, jump, nofold)                                                        \
    X(CHECK, withstate, check, nofold)                                                      \
    X(WIPE, machine, wipe, nofold)                                                          \
    X(DUPLICATE, machine, duplicatetop, nofold)                                             \
    X(RETURN, machine, leave, nofold)                                                       \
    X(YIELD, machine, yield, nofold)                                                        \
    X(YIELDTO, machine, yieldto, nofold)                                                    \
    X(FUNCTIONEND, machine, leave, nofold)                                                  \
    X(PARALLEL, unbuilt, none, nofold)                                                      \
    X(NOOP, machine, noop, nofold)                                                          \
    X(TRACE, machine, switchwatch, nofold)                                                  \
    X(STEP, machine, switchwatch, nofold)                                                   \
    X(RUN, machine, switchwatch, nofold)                                                    \
    X(ENDPROCESS, machine, endprocessing, nofold)                                           \
    X(WRAP, unbuilt, none, nofold)                                                          \
    X(REFLECT, unbuilt, none, nofold)                                                       \
    X(EXACT, unbuilt, none, nofold)                                                         \
    X(IF_YES, withstate, modifiercell, nofold)                                              \
    X(IF_NO, withstate, modifiercell, nofold)                                               \
    X(BASIC, unbuilt, none, nofold)                                                         \
    X(PREVIOUS, unbuilt, none, nofold)                                                      \
    X(SMALL, unbuilt, none, nofold)                                                         \
    X(LARGE, unbuilt, none, nofold)                                                         \
    X(SGIG, unbuilt, none, nofold)                                                          \
    X(SAIG, unbuilt, none, nofold)                                                          \
    X(SAIL, unbuilt, none, nofold)                                                          \
    X(SLIL, unbuilt, none, nofold)                                                          \
    X(END_OF_TOKENS, unbuilt, none, nofold)

// The operand class of every token, at compile time.
inline constexpr uint16_t operandclasses[NUMBER_OF_TOKENS] = {
#define QUENTH_OPERAND_CLASS(name, number, instruction, code, operand_class) operand_class,
    QUENTH_TOKENS(QUENTH_OPERAND_CLASS)
#undef QUENTH_OPERAND_CLASS
};

// A hook's type follows its token's class.
template <uint16_t Token>
using hookfor = std::conditional_t<operandclasses[Token] == Monadic_scalar, monadichook, dyadichook>;

// The declarations of the operations and hooks, one per row.
#define QUENTH_DECLARE_unbuilt(operation)
#define QUENTH_DECLARE_machine(operation)
#define QUENTH_DECLARE_inplace(operation) inplaceoperation operation;
#define QUENTH_DECLARE_byaddress(operation) byaddressoperation operation;
#define QUENTH_DECLARE_dyadicscalar(operation) byaddressoperation operation; runsoperation operation##runs;
#define QUENTH_DECLARE_dyadicalone(operation) byaddressoperation operation;
#define QUENTH_DECLARE_twodescriptors(operation) descriptorsoperation operation;
#define QUENTH_DECLARE_refusing(operation) refusingoperation operation;
#define QUENTH_DECLARE_reentrant(operation) reentrantoperation operation;
#define QUENTH_DECLARE_withstate(operation) stateoperation operation;
#define QUENTH_DECLARATION(token, form, operation, role, ...) \
    QUENTH_DECLARE_##form(operation) __VA_OPT__(hookfor<token> __VA_ARGS__;)
QUENTH_OPERATIONS(QUENTH_DECLARATION)
#undef QUENTH_DECLARATION

struct notbuilt {};
struct bymachine {};
struct dyadicscalarpair {
    byaddressoperation* function;
    runsoperation* runs;
};

struct operationentry {
    uint16_t token;
    callingform form;
    bool emptyshortcut;     // a dyadic scalar function: an empty operand is the other's result
    bool namesruns;         // the row names a fold of runs (form dyadicscalar), which `runs` holds
    inplaceoperation* inplace;
    byaddressoperation* byaddress;
    runsoperation* runs;    // a dyadic scalar function's fold of plain runs, or null
    descriptorsoperation* descriptors;
    refusingoperation* refusing;
    reentrantoperation* reentrant;
    stateoperation* withstate;
    reductionrole role;
    monadichook* monadicvector;
    dyadichook* dyadicvector;
    uint16_t hookclass;     // the class whose hook the row names: Monadic_scalar, Dyadic_scalar, 0 none
};

// One entry; the overloads of `called` take the function by its type.
struct operationbuilder {
    operationentry entry{};
    constexpr operationbuilder(uint16_t token, reductionrole role) {
        entry.token = token;
        entry.role = role;
        entry.emptyshortcut = operandclasses[token] == Dyadic_scalar;
    }
    constexpr operationbuilder& called(notbuilt) { return with(callingform::unbuilt); }
    constexpr operationbuilder& called(bymachine) { return with(callingform::machine); }
    constexpr operationbuilder& called(inplaceoperation* f) { entry.inplace = f; return with(callingform::inplace); }
    constexpr operationbuilder& called(byaddressoperation* f) {
        entry.byaddress = f;
        return with(callingform::byaddress);
    }
    constexpr operationbuilder& called(dyadicscalarpair f) {
        entry.runs = f.runs;
        entry.namesruns = true;
        return called(f.function);
    }
    constexpr operationbuilder& called(descriptorsoperation* f) {
        entry.descriptors = f;
        return with(callingform::twodescriptors);
    }
    constexpr operationbuilder& called(refusingoperation* f) { entry.refusing = f; return with(callingform::refusing); }
    constexpr operationbuilder& called(reentrantoperation* f) {
        entry.reentrant = f;
        return with(callingform::reentrant);
    }
    constexpr operationbuilder& called(stateoperation* f) { entry.withstate = f; return with(callingform::withstate); }
    constexpr operationbuilder& hook() { return *this; }
    constexpr operationbuilder& hook(monadichook* h) {
        entry.monadicvector = h;
        entry.hookclass = Monadic_scalar;
        return *this;
    }
    constexpr operationbuilder& hook(dyadichook* h) {
        entry.dyadicvector = h;
        entry.hookclass = Dyadic_scalar;
        return *this;
    }
    constexpr operationbuilder& with(callingform form) {
        entry.form = form;
        return *this;
    }
};

#define QUENTH_CALLED_unbuilt(operation) notbuilt{}
#define QUENTH_CALLED_machine(operation) bymachine{}
#define QUENTH_CALLED_inplace(operation) operation
#define QUENTH_CALLED_byaddress(operation) operation
#define QUENTH_CALLED_dyadicscalar(operation) dyadicscalarpair{operation, operation##runs}
#define QUENTH_CALLED_dyadicalone(operation) operation
#define QUENTH_CALLED_twodescriptors(operation) operation
#define QUENTH_CALLED_refusing(operation) operation
#define QUENTH_CALLED_reentrant(operation) operation
#define QUENTH_CALLED_withstate(operation) operation
#define QUENTH_ENTRY(token, form, operation, role, ...) \
    operationbuilder(token, role).called(QUENTH_CALLED_##form(operation)).hook(__VA_ARGS__).entry,

inline constexpr operationentry operationtable[NUMBER_OF_TOKENS] = {QUENTH_OPERATIONS(QUENTH_ENTRY)};
#undef QUENTH_ENTRY

// The first row that breaks a rule of the table, or NUMBER_OF_TOKENS: one row
// per token in token order; monadic scalar tokens only in place, dyadic scalar
// ones only by address; reduction roles only for dyadic scalar functions, a
// fold of runs only where the reductions may ask for it, and hooks only for
// scalar functions.
constexpr int firstbadrow() {
    for (int token = 0; token < NUMBER_OF_TOKENS; ++token) {
        const operationentry& row = operationtable[token];
        const uint16_t operands = operandclasses[token];
        const bool built = row.form != callingform::unbuilt && row.form != callingform::machine;
        if (row.token != token) return token;
        if (operands == Monadic_scalar && built && row.form != callingform::inplace) return token;
        if (operands != Monadic_scalar && row.form == callingform::inplace) return token;
        if (operands == Dyadic_scalar && built && row.form != callingform::byaddress) return token;
        if (row.role.folds && operands != Dyadic_scalar) return token;
        if (row.namesruns && !foldsbyruns(row.role)) return token;
        if (row.hookclass && row.hookclass != operands) return token;
    }
    return NUMBER_OF_TOKENS;
}
static_assert(firstbadrow() == NUMBER_OF_TOKENS, "QUENTH_OPERATIONS: this row breaks a rule of the table");

#endif
