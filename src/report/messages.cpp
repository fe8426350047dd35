// exception.cpp: the error numbers, the reporter and the signal handlers.
#include "report/exception.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "report/printer.h"

int A_Problem;
unsigned char PrintOut, stepping, endprocess;
bool compilerrunning;
unsigned char Trace;
unsigned char Step;
int16_t violations;
sigjmp_buf* volatile fault_recovery;
volatile sig_atomic_t interrupt_pending;

/* The numbered messages.
 *
 * One row per number, in number order, each text exactly as the users have
 * always seen it (the odd typo and missing full stop included: scripts match
 * them). It holds 235 numbers; a unit test checks every byte of it. */
namespace {

struct message {
    int number;
    const char* text;
};

constexpr message messages[] = {
    {0, "--- Hello. (0) ---"},
    {1, "1 - non empty variables of dissimilar type are invalid to dyadic."},
    {2, "2 - arguments to catenate aren't conformable."},
    {3, "3 - invalid axis."},
    {4, "4 - invalid left argument to compress/expand derived function."},
    {5, "5 - arguments to matrix divide must have ranks <= 2."},
    {6, "6 - # rows m/b >= # columns in right argument to matrix divide and inverse."},
    {7, "7 - row dimension must match in the two arguments to matrix divide."},
    {8, "8 - right argument to matrix divide or inverse isn't invertible."},
    {9, "9 - invalid axis value"},
    {10, "10 - right argument to reshape must be of rank 0 or 1."},
    {11, "11 - can't reshape something from nothing."},
    {12, "12 - invalid constant."},
    {13, "13 - an empty vector and undefined identity in reduce."},
    {14, "14 - the arguments to format must be numeric."},
    {15, "15 - the right argument to take or drop can't have rank > 1."},
    {16, "16 - in take or drop, the right's count must equal left's rank."},
    {17, "17 - dyadic function arguments are not conformable."},
    {18, "18 - character-to-real conversion isn't supported."},
    {19, "19 - character-to-integer conversion isn't supported."},
    {20, "20 - an arithmetic (+-/) or math (sin, cos) function failed."},
    {21, "21 - conversion from numeric to character is not supported."},
    {22, "22 - ivalue has been passed an empty variable."},
    {23, "23 - this name has no meaning yet. Please ASSIGN or SET it first."},
    {24, "24 - dimensions must conform in inner product and decode."},
    {25, "25 - the left argument to dyadic format has the wrong rank."},
    {26, "26 - the left argument to format has incorrect length."},
    {27, "27 - out of main storage."},
    {28, "28 - a width is too large in format."},
    {29, "29 - a width is too small in format."},
    {30, "30 - no match, count of nonzero left items and right's axis in expand."},
    {31, "31 - no match, left count and right's axis in compress/replicate."},
    {32, "32 - no match, left count and right's rank in transpose."},
    {33, "33 - left is missing a positive integer from 0 to n in transpose."},
    {34, "34 - index out of range."},
    {35, "35 - bad number of replacements in indexv."},
    {36, "36 - invalid argument to factorial."},
    {37, "37 - argument to iroll is less than 0."},
    {38, "38 - integer division by 0."},
    {39, "39 - real division by 0."},
    {40, "40 - unsupported values to binom function."},
    {41, "41 - arguments to deal must be 1 item long."},
    {42, "42 - arguments to deal must be positive integers."},
    {43, "43 - right must be <= left in deal."},
    {44, "44 - null argument to quadout or execdyam."},
    {46, "46 - error."},
    {47, "47 - argument to grade can't be character"},
    {48, "48 - right argument to rotate has bad shape."},
    {49, "49 - shapes of left and right excluding axis must match in rotate."},
    {50, "50 - shapes of left and right must match in laminate."},
    {51, "51 - axis must be positive in laminate."},
    {52, "52 - axis too large in laminate."},
    {53, "53 - wrong number of indices to indexm"},
    {54, "54 - index out of range in indexm."},
    {55, "55 - error in assign - cannot assign to non-variable."},
    {56, "56 - argument to execute has rank greater than one."},
    {57, "57 - argument to execute must be character."},
    {58, "58 - syntax error."},
    {59, "59 - argument not found where expected during execute."},
    {60, "60 - missing result during execute."},
    {61, "61 - stack not empty at end of expression in execute."},
    {62, "62 - invalid result from execute."},
    {63, "63 - missing operator/function during execute processing."},
    {64, "64 - unexpected bracketed value."},
    {65, "65 - unknown function found during dyadic execute processing."},
    {66, "66 - right argument to assignment must be a variable name."},
    {67, "67 - missing monadic argument during execute processing."},
    {68, "68 - scalar can't be indexed."},
    {69, "69 - unknown argument type during execute."},
    {70, "70 - missing right argument during execute."},
    {71, "71 - null argument during monadic processing in module execmonb."},
    {72, "72 - invalid scalar function used with reduce or scan."},
    {73, "73 - unknown monadic function."},
    {74, "74 - missing scalar function/operator to the left of OUTERPRODUCT operator."},
    {75, "75 - only comparison / bitwise logic can be applied to character data."},
    {76, "76 - scan does not accept a left argument."},
    {77, "77 - apl null (jot) must be succeeded by a period."},
    {78, "78 - null output from dot product."},
    {79, "79 - missing scalar function/operator to the left of REDUCE/SCAN operator."},
    {80, "80 - left bracket not found when expected in execute."},
    {81, "81 - semicolon not found when expected in execute."},
    {82, "82 - token expected to the left of left bracket."},
    {83, "83 - axis must be a one-element vector or scalar."},
    {84, "84 - artanh argument > 1."},
    {85, "85 - right value to circular function must be integer -7 thru 7."},
    {86, "86 - denominator of exponent must be odd if left negative to power."},
    {87, "87 - exponent must approximate rational number if left negative to power."},
    {88, "88 - system variable not yet implemented."},
    {89, "89 - axis indicated where it's not accepted."},
    {90, "90 - input to quad fx m/b character matrix, or nested vector."},
    {91, "91 - can't assign to a label."},
    {92, "92 - variable size is too big for this implementation."},
    {93, "93 - invalid syntax in function header."},
    {94, "94 - user function without result must stand alone."},
    {95, "95 - invalid syntax = right arrow then cap_null in function."},
    {96, "96 - a local name can't be repeated in a function header."},
    {97, "97 - local variable names and labels can't be synonyms in a function."},
    {98, "98 - no returned value from user function when expected."},
    {99, "99 - unknown command."},
    {100, "100 - file doesn't exist."},
    {101, "101 - file can't be created."},
    {102, "102 - file can't be opened."},
    {103, "103 - file can't be written to."},
    {104, "104 - file can't be closed."},
    {105, "105 - file can't be read from."},
    {106, "106 - workspace version not supported."},
    {107, "107 - )save specifies an existing workspace which is not the current."},
    {108, "108 - )save where?."},
    {109, "109 - input to quadcr m/b a non-empty character vector."},
    {110, "110 - input to quadcx or quadnc m/b character vector or matrix."},
    {111, "111 - left argument to quadnl m/b character vector."},
    {112, "112 - bad number of replacement values in indexm."},
    {113, "113 - right argument to reshape must contain only zero or positive integers."},
    {114, "114 - del editor expected a function name."},
    {115, "115 - del editor found function name already in use."},
    {116, "116 - del editor didn't find named function to edit."},
    {117, "117 - quad nl accepts only values 1, 2, and 3 in the right argument."},
    {118, "118 - not grouped, name in use.."},
    {119, "119 - group name is undefined."},
    {120, "120 - no function is currently suspended to branch in."},
    {121, "121 - left argument to replicate may contain only positive values."},
    {122, "122 - ranks differ in disclose."},
    {123, "123 - invalid axes."},
    {124, "124 - arguments inconsistent in pick."},
    {125, "125 - nested variable is argument to integer()."},
    {126, "126 - bad left argument to n-wise."},
    {127, "127 - item out of place."},
    {128, "128 - length error."},
    {129, "129 - rank error."},
    {130, "130 - argument of complex gamma function too close to a pole."},
    {131, "131 - invalid data type for format by example."},
    {132, "132 - invalid model for format by example."},
    {133, "133 - domain error."},
    {134, "134 - items of right to form m/b simple numeric scalar or character vector."},
    {135, "135 - partition needs left to be simple vector of nonnegative integers."},
    {136, "136 - real argument to acosh must not be less than 1."},
    {137, "137 - dyadic function arguments are not of same rank."},
    {138, "138 - argument to jump and goto must be NIL, 0 or positive integer."},
    {139, "139 - can not use a non-initialized JUMP address."},
    {140, "140 - can not use a non-initialized GOTO address."},
    {141, "141 - reallocation failed - probably out of memory."},
    {142, "142 - INTERVAL is not available for given data type."},
    {143, "143 - monadic operator argument is not conformable."},
    {144, "144 - DEAL is not available for given data type."},
    {145, "145 - ADDRESS is not a valid argument to operator reduce/scan."},
    {146, "146 - resulting array is too big for internal representation."},
    {147, "147 - no CHECK before IF_YES in the sentence."},
    {148, "148 - no CHECK before IF_NO in the sentence."},
    {149, "149 - characters may be multiplied only by boolean values."},
    {150, "150 - local variable names must be integers > 0."},
    {151, "151 - local variables can only be used in functions declaring them."},
    {152, "152 - local variable number greater then the number of local variables declared for this function."},
    {153, "153 - a scalar argument to INTERVAL must consist only of INTEGER elements."},
    {154, "154 - the argument to INTERVAL must be a scalar or a 1-, 2- or 3-element vector."},
    {155, "155 - character INTERVAL can not have a step specified."},
    {156, "156 - in character INTERVAL both from and to must be characters."},
    {157, "157 - all arguments to INTERVAL shall be of the same dimensionality."},
    {158, "158 - the specified INTERVAL would be infinite."},
    {161, "161 - DECAPSULATE can not work on character data. Use DEASCII instead."},
    {162, "162 - Incompatible data types for the dyadic operator."},
    {163, "163 - ENASCII can turn only INTEGERs into CHARACTERs."},
    {164, "164 - Mathematical operations can not be executed on non-BINARY character data."},
    {700, "700 - Warning: INPUT returned more than 1 result on stack.\n      Discarding all but the last (topmost) element."},
    {701, "701 - the file for READ can only be named by character data."},
    {702, "702 - the file name for READ must be a vector or scalar."},
    {703, "703 - the file for WRITE can only be named by character data."},
    {704, "704 - the file name for WRITE must not be structured."},
    {705, "705 - cannot open the file to APPEND to."},
    {706, "706 - the file can only be named by character data."},
    {707, "707 - the file name must not be structured."},
    {708, "708 - the file for SAVE can only be named by character data."},
    {709, "709 - the file name for SAVE must not be structured."},
    {710, "710 - cannot open the file to READ."},
    {711, "711 - cannot open the file to WRITE to."},
    {712, "712 - cannot open the file requested."},
    {713, "713 - cannot open the file to SAVE to."},
    {714, "714 - cannot open the file to LOAD from."},
    {715, "715 - the file for LOAD can only be named by character data."},
    {716, "716 - the file name for LOAD must not be structured."},
    {720, "720 - the access to files in this directory is not allowed."},
    {721, "721 - the file for DUMPSTACK can only be named by character data."},
    {722, "722 - the file name for DUMPSTACK must not be structured."},
    {723, "723 - cannot open file to DUMP the STACK to."},
    {724, "724 - the file for REMEMBER can only be named by character data."},
    {725, "725 - the file name for REMEMBER must not be structured."},
    {726, "726 - cannot open the file to REMEMBER to."},
    {727, "727 - CLOSE can work only on structures of FILEs opened with OPEN."},
    {728, "728 - REWIND can work only on structures of FILEs opened with OPEN."},
    {800, "800 - not enough arguments on stack for the reqested operation."},
    {801, "801 - argument to IF must be scalar or one element."},
    {802, "802 - IF is not available for the given data type."},
    {803, "803 - argument to CHECK must be scalar or one element."},
    {804, "804 - CHECK is not available for the given data type."},
    {805, "805 - multidimensional logic decisions not available with CHECK."},
    {806, "806 - stack full."},
    {807, "807 - programme storage full."},
    {808, "808 - too many variables in a programme."},
    {809, "809 - the binary number is too long for any internal representation. Using only the first (leftmost) 32 binary digits, after stripping leading zeros."},
    {810, "810 - the binary number representing a character is too long for internal representation. Using only the first (leftmost) 8 binary digits."},
    {811, "811 - NUMBER can convert only _BINARY_ character data into numeric (INTEGER) form. For the conversion of ASCII data use DEASCII."},
    {949, "949 - Presently time can not be reversed. For a time machine, please address us before several billenia."},
    {950, "950 - the argument to YIELDTO must be a function."},
    {971, "971 - ENCAPSULATE can not work on structured spaces - implementation restriction."},
    {972, "972 - DECAPSULATE can not work on structured spaces - implementation restriction."},
    {973, "973 - DISCLOSE can not work on structured spaces - implementation restriction."},
    {974, "974 - ENLIST can not work on structured spaces - implementation restriction."},
    {975, "975 - RESULT and REEVALUATE work only on FUNCTIONs."},
    {976, "976 - LOOP works only on FUNCTIONs."},
    {977, "977 - LOOP count has to be a positive scalar integer."},
    {978, "978 - The LOOPed function has to leave on stack one argument less than it takes."},
    {979, "979 - LOOP can not work on NEADIC functions."},
    {980, "980 - LOOPed NILADICs may not leave anything on the stack."},
    {981, "981 - only ASCII vectors can be ASSEMBLEd."},
    {982, "982 - WRAP/REFLECT modifier available only for MASK."},
    {983, "983 - the length of the mask in each dimension may not be bigger than the appropriate data dimension + 1."},
    {984, "984 - the length of each mask dimension must be odd."},
    {985, "985 - the ranks of the mask and the data must be the same."},
    {986, "986 - only FUNCTIONs can be MASKed for now - implementation restriction."},
    {987, "987 - only monadic FUNCTIONs can be MASKed."},
    {989, "989 - only monadic or dyadic FUNCTIONs can be EACHed."},
    {990, "990 - only FUNCTIONs can be EACHed for now - implementation restriction."},
    {991, "991 - an impossible case occured -- something is not as it should be."},
    {992, "992 - reduction/scan instruction ignored -- not implemented yet."},
    {993, "993 - instruction ignored -- not implemented yet."},
    {994, "994 - implementation restriction."},
    {995, "995 - only FUNCTIONs and ASCII vectors can be EXECUTEd."},
    {996, "996 - Unused exception"},
    {997, "997 - clearing state indicator to last suspended function."},
    {1001, "1001 - Warning: ENASCII can turn only INTEGERs into CHARACTERs. The data will not be converted."},
    {1002, "1002 - Warning: ENCAPSULATE not implemented for given data type. The data will not be converted."},
    {1003, "1003 - Warning: ENCAPSULATE can not work on COMLPLEXED STRUCTURED spaces. The data will not be converted."},
    {1004, "1004 - Warning: ENCAPSULATE can not work on multidimensional spaces. The data will not be converted."},
    {1100, "1100 - A shape of an object can not be so big. Please use smaller spaces."},
    {1101, "1101 - Reshape can not make structured shapes. They do not exist."},
    {1102, "1102 - Reshape can not make spaces in the form of characters!"},
};

constexpr const char* farewell = "--- Good bye. (999) ---";

constexpr bool inorder() {
    for (size_t i = 1; i < std::size(messages); ++i)
        if (messages[i - 1].number >= messages[i].number) return false;
    return true;
}
static_assert(std::size(messages) == 235, "the table holds 235 numbers");
static_assert(inorder(), "the table is in number order, for the binary search");

}  // namespace

const char* errors(int n) {
    const message* end = std::end(messages);
    const message* found = std::lower_bound(std::begin(messages), end, n,
        [](const message& row, int number) { return row.number < number; });
    return found != end && found->number == n ? found->text : farewell;
}

/* The reporter and the jumps.
 *
 * The reporter writes with stdio on the unbuffered standard error, or with
 * write(2) for the fault reports that a signal handler prints, and allocates
 * nothing: it must work when storage is exhausted (27) and inside a handler. */
namespace {

void writeerror(const char* text) {
    size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t written = ::write(STDERR_FILENO, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

bool isfault(int signal) { return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE; }

// The report of a caught signal, and its jump. The synchronous faults return to
// the armed sigjmp_buf (a throw cannot leave a signal handler); the others are
// raised by pollinterrupt in ordinary code and throw.
[[noreturn]] void signalreport(int number) {
    int signal = -1000 - number;
    if (signal == SIGINT || signal == SIGQUIT) {
        if (PrintOut) std::fputs("\n", stdout);
        std::fputs("\n** User interrupt. **\n", stdout);
        A_Problem = 1;
    } else if (signal == SIGFPE) {
        writeerror("\nFloating point exception.\n");
    } else if (signal == SIGBUS || signal == SIGSEGV) {
        writeerror("\nSEGMENTATION VIOLATION\n");
        if (++violations > 2) {
            writeerror("\n--- SERIOUS INTERNAL ERROR ---\n--- PROCESSING STOPPED --- \n");
            std::fflush(stdout);
            std::_Exit(number);  // the system keeps the low eight bits
        }
    } else {
        std::fputs("\nUNKNOWN SIGNAL CAUGHT\n", stderr);
    }
    if (isfault(signal)) {
        if (!fault_recovery) {  // no recovery point to return to: nothing can go on
            std::fflush(stdout);
            std::_Exit(number);
        }
        siglongjmp(*fault_recovery, number);
    }
    errorjump(number);
}

// The elements a report of the compiler writes of a value. An interrupt waits
// while the compiler runs, so such a report cannot be broken off: a constant
// whose cells share a nested value can stand for more elements than any
// output could take.
constexpr uint64_t COMPILERREPORT = 10000;

// Writes the dumps of the instruction and of the top of the stack. Standard
// error is unbuffered, so they go through a buffered stream of its own on the
// same descriptor, made once, and are flushed at the end: a large value would
// otherwise cost a write for every number. Should that stream not be had,
// they go straight out.
void writedumps(pointer** spp, pointer* pc) {
    static FILE* const buffered = [] {
        FILE* stream = fdopen(STDERR_FILENO, "w");
        if (stream) setvbuf(stream, nullptr, _IOFBF, 1 << 16);
        return stream;
    }();
    FILE* out = buffered ? buffered : stderr;
    try {
        const uint64_t most = compiling() ? COMPILERREPORT : UINT64_MAX;
        if (pc) dumpfirst(out, "Instruction:\n", *pc, most);
        if (spp && *spp && A_Problem) dumpfirst(out, "Top of stack:\n", **spp, most);
    } catch (...) {
        std::fflush(out);
        throw;
    }
    std::fflush(out);
}

}  // namespace

void exception(int number, pointer** spp, pointer* pc) {
    if (number <= -1000) signalreport(number);
    if (number == 999) {
        endprocess = 1;
        errorjump(-1);
    }
    if (number <= 0) {
        std::fputs("\n", stderr);
        std::fputs(errors(-number), stderr);
        return;
    }
    stepping = 1;
    std::fputs("\n", stderr);
    std::fputs(errors(number), stderr);
    std::fputs("\n", stderr);
    if (number == 27) {  // storage is exhausted: no dumps
        A_Problem = 1;
        return;
    }
    std::fputs("\n", stderr);
    writedumps(spp, pc);
}

void exceptionjump(int number) {
    exception(number, nullptr, nullptr);
    errorjump(-1);
}

void errorjump(int value) { throw ErrorJump{value}; }

void exceptionthrow(int number, pointer** spp, pointer* pc) {
    exception(number, spp, pc);
    errorjump(-1);
}

/* The signal handlers.
 *
 * A fault is reported at once and leaves by siglongjmp; an interrupt, quit or
 * any other caught signal is only noted, and pollinterrupt raises it at the
 * next safe point. */
void signalexception(int signal) {
    if (isfault(signal)) signalreport(-1000 - signal);
    interrupt_pending = signal;
}

void ignoresignal(int) {}

void raiseinterrupt() {
    int signal = interrupt_pending;
    interrupt_pending = 0;
    signalreport(-1000 - signal);
}

namespace {

// The handler's own stack: a segmentation fault from a stack overflow has no
// stack left to run on.
alignas(16) char alternatestack[64 * 1024];

void install(int signal, void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (handler == signalexception) action.sa_flags |= SA_ONSTACK;
    sigaction(signal, &action, nullptr);
}

void installfaulthandler() {
    static bool stackset = false;
    if (!stackset) {
        stack_t stack;
        stack.ss_sp = alternatestack;
        stack.ss_size = sizeof alternatestack;
        stack.ss_flags = 0;
        stackset = sigaltstack(&stack, nullptr) == 0;
    }
    install(SIGSEGV, signalexception);
}

}  // namespace

void setsignalsreading() {
    install(SIGINT, SIG_IGN);
    install(SIGQUIT, SIG_IGN);
    install(SIGBUS, SIG_DFL);
    installfaulthandler();
}

void setsignalsrunning() {
    install(SIGINT, signalexception);
    install(SIGQUIT, signalexception);
    install(SIGBUS, signalexception);
    install(SIGFPE, signalexception);
    installfaulthandler();
}

/* Room on the C stack.
 *
 * The walks recurse once per level of nesting, and nesting has no bound of
 * its own. The stack's lowest address is asked of the thread library once; a
 * level that finds less than STACKRESERVE above it refuses to go deeper. The
 * reserve covers the report and the unwinding of the jump, with room to spare
 * for the larger frames of the sanitizer build. */
namespace {

constexpr size_t STACKRESERVE = size_t(512) << 10;

const char* lowestframe() {
    pthread_attr_t attributes;
    void* base = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstack(&attributes, &base, &size);
        pthread_attr_destroy(&attributes);
    }
    if (!base || size <= 2 * STACKRESERVE) exceptionjump(991);  // no stack we could reason about
    return static_cast<const char*>(base) + STACKRESERVE;
}

}  // namespace

void checkstackroom() {
    static const char* const lowest = lowestframe();
    if (static_cast<const char*>(__builtin_frame_address(0)) < lowest) [[unlikely]]
        exceptionjump(806);
}

/* Ways down.
 *
 * Nested values share their blocks, and the walks below go down every way to
 * a shared block: a value of a few dozen cells, reshaped at each of forty
 * levels, has a trillion ways down. Every nested value the count of ENLIST
 * and the walks of MATCH enter is a safe point for a pending interrupt; they
 * hold no storage of their own, and their callers make their results after
 * them. */
void enterlevel() {
    checkstackroom();
    pollinterrupt();
}
