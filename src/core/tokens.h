// tokens.h: the instruction set, listed once.
//
// Each row of QUENTH_TOKENS gives a token's enum name, its number, its name in
// `Instructions` (printer and timing report), its two-character code in
// `Addressnames` (compact code text) and its operand class in `Types`. The enum
// and the three tables are all stamped out of this one list, so they cannot
// drift apart.
#ifndef QUENTH_CORE_TOKENS_H
#define QUENTH_CORE_TOKENS_H

#include <cstdint>

#include "core/structures.h"

// Each use passes a macro of five parameters as X, which picks the columns it wants. A new row in
// the middle means renumbering every row after it, or the place check in tokens.cpp stops the
// build. Keep line comments out of the list, because the backslashes join it into one line and the
// rest of the rows would vanish into the comment. The last row ends in a backslash too, so the
// blank line after it is what closes the macro; without it the enum's first line would become part
// of the list.
#define QUENTH_TOKENS(X) \
    X(INPUT, 0, "INPUT", "in", Niladic) \
    X(QUOTEDIN, 1, "QUOTEDIN", "qi", Niladic) \
    X(TIME, 2, "TIME", "ti", Niladic) \
    X(VARIABLES, 3, "VARIABLES", "vs", Niladic) \
    X(FUNCTIONS, 4, "FUNCTIONS", "fs", Niladic) \
    X(POSITION, 5, "POSITION", "pn", Monadic_scalar) \
    X(CONJUGATE, 6, "CONJUGATE", "`+", Monadic_scalar) \
    X(NEGATIVE, 7, "NEGATIVE", "`-", Monadic_scalar) \
    X(SIGNUM, 8, "SIGNUM", "sg", Monadic_scalar) \
    X(DIRECTION, 9, "DIRECTION", "dr", Monadic_scalar) \
    X(RECIPROCAL, 10, "RECIPROCAL", "`/", Monadic_scalar) \
    X(MAGNITUDE, 11, "MAGNITUDE", "`|", Monadic_scalar) \
    X(BINARY, 12, "BINARY", "bi", Monadic_scalar) \
    X(NUMBER, 13, "NUMBER", "nu", Monadic_scalar) \
    X(POLAR, 14, "POLAR", "po", Monadic_scalar) \
    X(DEG, 15, "DEG", "dG", Monadic_scalar) \
    X(RAD, 16, "RAD", "rD", Monadic_scalar) \
    X(CARTESIAN, 17, "CARTESIAN", "ca", Monadic_scalar) \
    X(FLOOR, 18, "FLOOR", "fl", Monadic_scalar) \
    X(CEILING, 19, "CEILING", "ce", Monadic_scalar) \
    X(TRUNCATE, 20, "TRUNCATE", "tR", Monadic_scalar) \
    X(EXPONENTIAL, 21, "EXPONENTIAL", "`^", Monadic_scalar) \
    X(NATURALLOG, 22, "NATURALLOG", "ln", Monadic_scalar) \
    X(PITIMES, 23, "PITIMES", "pi", Monadic_scalar) \
    X(FACTORIAL, 24, "FACTORIAL", "`!", Monadic_scalar) \
    X(NOT, 25, "NOT", "`~", Monadic_scalar) \
    X(BOOLEAN, 26, "BOOLEAN", "`b", Monadic_scalar) \
    X(LOGICAL, 27, "LOGICAL", "`l", Monadic_scalar) \
    X(PROBABLY, 28, "PROBABLY", "pr", Monadic_scalar) \
    X(CONTRADICTION, 29, "CONTRADICTION", "><", Monadic_scalar) \
    X(ISBOOLEAN, 30, "ISBOOLEAN", "ib", Monadic_scalar) \
    X(ISLOGICAL, 31, "ISLOGICAL", "il", Monadic_scalar) \
    X(ISBINARY, 32, "ISBINARY", "iB", Monadic_scalar) \
    X(ISNUMBER, 33, "ISNUMBER", "iN", Monadic_scalar) \
    X(ISCARTESIAN, 34, "ISCARTESIAN", "ic", Monadic_scalar) \
    X(ISPOLAR, 35, "ISPOLAR", "iP", Monadic_scalar) \
    X(ROLL, 36, "ROLL", "`?", Monadic_scalar) \
    X(RANDOM, 37, "RANDOM", "\"?", Monadic_scalar) \
    X(SIN, 38, "SIN", "c1", Monadic_scalar) \
    X(COSIN, 39, "COSIN", "c2", Monadic_scalar) \
    X(TAN, 40, "TAN", "c3", Monadic_scalar) \
    X(COTAN, 41, "COTAN", "c4", Monadic_scalar) \
    X(SECANS, 42, "SEC", "c5", Monadic_scalar) \
    X(COSEC, 43, "COSEC", "c6", Monadic_scalar) \
    X(ASIN, 44, "ASIN", "c7", Monadic_scalar) \
    X(ACOSIN, 45, "ACOSIN", "c8", Monadic_scalar) \
    X(ATAN, 46, "ATAN", "c9", Monadic_scalar) \
    X(ACOTAN, 47, "ACOTAN", "cA", Monadic_scalar) \
    X(ASEC, 48, "ASEC", "cB", Monadic_scalar) \
    X(ACOSEC, 49, "ACOSEC", "cC", Monadic_scalar) \
    X(SINH, 50, "SINH", "cD", Monadic_scalar) \
    X(COSINH, 51, "COSINH", "cE", Monadic_scalar) \
    X(TANH, 52, "TANH", "cF", Monadic_scalar) \
    X(COTANH, 53, "COTANH", "cG", Monadic_scalar) \
    X(SECH, 54, "SECH", "cH", Monadic_scalar) \
    X(COSECH, 55, "COSECH", "cI", Monadic_scalar) \
    X(ASINH, 56, "ASINH", "cJ", Monadic_scalar) \
    X(ACOSINH, 57, "ACOSINH", "cK", Monadic_scalar) \
    X(ATANH, 58, "ATANH", "cL", Monadic_scalar) \
    X(ACOTANH, 59, "ACOTANH", "cM", Monadic_scalar) \
    X(ASECH, 60, "ASECH", "cN", Monadic_scalar) \
    X(ACOSECH, 61, "ACOSECH", "cO", Monadic_scalar) \
    X(SQUARE, 62, "SQUARE", "sq", Monadic_scalar) \
    X(CUBE, 63, "CUBE", "cb", Monadic_scalar) \
    X(SQRT, 64, "SQRT", "sr", Monadic_scalar) \
    X(CBRT, 65, "CBRT", "cr", Monadic_scalar) \
    X(POW2, 66, "POW2", "p2", Monadic_scalar) \
    X(POWE, 67, "POWE", "pe", Monadic_scalar) \
    X(POW10, 68, "POW10", "p1", Monadic_scalar) \
    X(LD, 69, "LD", "ld", Monadic_scalar) \
    X(LOG, 70, "LOG", "lg", Monadic_scalar) \
    X(OUTPUT, 71, "OUTPUT", "ot", Monadic_non_scalar) \
    X(PRINT, 72, "PRINT", "pt", Monadic_non_scalar) \
    X(READ, 73, "READ", "rd", Monadic_non_scalar) \
    X(TEXTREAD, 74, "TEXTREAD", "tr", Monadic_non_scalar) \
    X(SAVE, 75, "SAVE", "sv", Monadic_non_scalar) \
    X(LOAD, 76, "LOAD", "la", Monadic_non_scalar) \
    X(DUMPSTACK, 77, "DUMPSTACK", "ds", Monadic_non_scalar) \
    X(REMEMBER, 78, "REMEMBER", "re", Monadic_non_scalar) \
    X(ENASCII, 79, "ENASCII", "eA", Monadic_non_scalar) \
    X(ENCAPSULATE, 80, "ENCAPSULATE", "ec", Monadic_non_scalar) \
    X(DEASCII, 81, "DEASCII", "dA", Monadic_non_scalar) \
    X(DECAPSULATE, 82, "DECAPSULATE", "dc", Monadic_non_scalar) \
    X(RAVEL, 83, "RAVEL", "`,", Monadic_non_scalar) \
    X(RAVELAXIS, 84, "RAVELAXIS", ",a", Monadic_non_scalar) \
    X(TABLE, 85, "TABLE", "tb", Monadic_non_scalar) \
    X(ENCLOSE, 86, "ENCLOSE", "en", Monadic_non_scalar) \
    X(ENCLOSEAXIS, 87, "ENCLOSEAXIS", "em", Monadic_non_scalar) \
    X(DISCLOSE, 88, "DISCLOSE", "di", Monadic_non_scalar) \
    X(DISCLOSEAXIS, 89, "DISCLOSEAXIS", "dj", Monadic_non_scalar) \
    X(FIRST, 90, "FIRST", "`1", Monadic_non_scalar) \
    X(REST, 91, "REST", "`r", Monadic_non_scalar) \
    X(INTERVAL, 92, "INTERVAL", "`i", Monadic_non_scalar) \
    X(ENLIST, 93, "ENLIST", "`e", Monadic_non_scalar) \
    X(GROUP, 94, "GROUP", "gr", Dyadic_non_scalar) \
    X(GRADEUP, 95, "GRADEUP", "gu", Monadic_non_scalar) \
    X(GRADEDOWN, 96, "GRADEDOWN", "gd", Monadic_non_scalar) \
    X(MATRIXINVERSE, 97, "MATRIXINVERSE", "mi", Monadic_non_scalar) \
    X(FORMAT, 98, "FORMAT", "fm", Monadic_non_scalar) \
    X(ASSEMBLE, 99, "ASSEMBLE", "as", Monadic_non_scalar) \
    X(DISASSEMBLE, 100, "DISASSEMBLE", "da", Monadic_non_scalar) \
    X(REVERSE, 101, "REVERSE", "rv", Monadic_non_scalar) \
    X(REVERSEAXIS, 102, "REVERSEAXIS", "rw", Monadic_non_scalar) \
    X(REVERSELASTAXIS, 103, "REVERSELASTAXIS", "rx", Monadic_non_scalar) \
    X(TRANSPOSE, 104, "TRANSPOSE", "tp", Monadic_non_scalar) \
    X(SHAPE, 105, "SHAPE", "sp", Monadic_non_scalar) \
    X(RANK, 106, "RANK", "rk", Monadic_non_scalar) \
    X(DEPTH, 107, "DEPTH", "dt", Monadic_non_scalar) \
    X(SLEEP, 108, "SLEEP", "sl", Monadic_control) \
    X(WAIT, 109, "WAIT", "WT", Niladic_control) \
    X(EXECUTE, 110, "EXECUTE", "e!", Monadic_control) \
    X(LOOP, 111, "LOOP", "l!", Dyadic_control) \
    X(RESULT, 112, "RESULT", "r!", Monadic_control) \
    X(REEVAL, 113, "REEVALUATE", "v!", Monadic_control) \
    X(OPER, 114, "OPERATOR", "oP", Monadic_control) \
    X(AT, 115, "AT", "at", Monadic_control) \
    X(GET, 116, "GET", "gt", Monadic_control) \
    X(DO, 117, "DO", "do", Monadic_control) \
    X(ADD, 118, "ADD", " +", Dyadic_scalar) \
    X(SUBTRACT, 119, "SUBTRACT", " -", Dyadic_scalar) \
    X(MULTIPLY, 120, "MULTIPLY", " *", Dyadic_scalar) \
    X(DIVIDE, 121, "DIVIDE", " /", Dyadic_scalar) \
    X(RESIDUE, 122, "RESIDUE", " |", Dyadic_scalar) \
    X(MINIMUM, 123, "MINIMUM", "mn", Dyadic_scalar) \
    X(MAXIMUM, 124, "MAXIMUM", "mx", Dyadic_scalar) \
    X(POWER, 125, "POWER", "**", Dyadic_scalar) \
    X(LOGARITHM, 126, "LOGARITHM", " l", Dyadic_scalar) \
    X(CIRCULAR, 127, "CIRCULAR", " c", Dyadic_scalar) \
    X(BINOMIAL, 128, "BINOMIAL", " !", Dyadic_scalar) \
    X(AND, 129, "AND", " ^", Dyadic_scalar) \
    X(OR, 130, "OR", " v", Dyadic_scalar) \
    X(NAND, 131, "NAND", "~^", Dyadic_scalar) \
    X(NOR, 132, "NOR", "~v", Dyadic_scalar) \
    X(STRONGAND, 133, "STRONGAND", "!^", Dyadic_scalar) \
    X(STRONGOR, 134, "STRONGOR", "!v", Dyadic_scalar) \
    X(STRONGNAND, 135, "STRONGNAND", "!n", Dyadic_scalar) \
    X(STRONGNOR, 136, "STRONGNOR", "!m", Dyadic_scalar) \
    X(IDENTICAL, 137, "IDENTICAL", "==", Dyadic_scalar) \
    X(NOTIDENTICAL, 138, "NOTIDENTICAL", "~=", Dyadic_scalar) \
    X(LESS, 139, "LESS", " <", Dyadic_scalar) \
    X(NOTGREATER, 140, "NOTGREATER", "~>", Dyadic_scalar) \
    X(EQUIVALENT, 141, "EQUIVALENT", " =", Dyadic_scalar) \
    X(NOTLESS, 142, "NOTLESS", "~<", Dyadic_scalar) \
    X(GREATER, 143, "GREATER", " >", Dyadic_scalar) \
    X(NOTEQUIVALENT, 144, "NOTEQUIVALENT", "n=", Dyadic_scalar) \
    X(WRITE, 145, "WRITE", "wt", Dyadic_non_scalar) \
    X(APPEND, 146, "APPEND", "ad", Dyadic_non_scalar) \
    X(TEXTWRITE, 147, "TEXTWRITE", "tw", Dyadic_non_scalar) \
    X(TEXTAPPEND, 148, "TEXTAPPEND", "ta", Dyadic_non_scalar) \
    X(OPEN, 149, "OPEN", "FO", Dyadic_non_scalar) \
    X(CLOSE, 150, "CLOSE", "FC", Monadic_non_scalar) \
    X(DATAIN, 151, "DATAIN", "FI", Dyadic_non_scalar) \
    X(DATAOUT, 152, "DATAOUT", "FW", Dyadic_non_scalar) \
    X(SEEK, 153, "SEEK", "FS", Dyadic_non_scalar) \
    X(REWIND, 154, "REWIND", "FR", Monadic_non_scalar) \
    X(RESHAPE, 155, "RESHAPE", " r", Dyadic_non_scalar) \
    X(CATENATE, 156, "CATENATE", " ,", Dyadic_non_scalar) \
    X(CATENATEAXIS, 157, "CATENATEAXIS", ",a", Dyadic_non_scalar) \
    X(CATENATELASTAXIS, 158, "CATENATELASTAXIS", ",b", Dyadic_non_scalar) \
    X(LAMINATE, 159, "LAMINATE", "lm", Dyadic_non_scalar) \
    X(PARTITION, 160, "PARTITION", "pT", Dyadic_non_scalar) \
    X(PARTITIONAXIS, 161, "PARTITIONAXIS", "pu", Dyadic_non_scalar) \
    X(PICK, 162, "PICK", "pk", Dyadic_non_scalar) \
    X(DROP, 163, "DROP", "dp", Dyadic_non_scalar) \
    X(DROPAXIS, 164, "DROPAXIS", "dq", Dyadic_non_scalar) \
    X(TAKE, 165, "TAKE", "tk", Dyadic_non_scalar) \
    X(TAKEAXIS, 166, "TAKEAXIS", "tl", Dyadic_non_scalar) \
    X(WITHOUT, 167, "WITHOUT", "wh", Dyadic_non_scalar) \
    X(INDEXOF, 168, "INDEXOF", "io", Dyadic_non_scalar) \
    X(MEMBER, 169, "MEMBER", "mm", Dyadic_non_scalar) \
    X(GRADEUPCOLLATING, 170, "GRADEUPCOLLATING", "gc", Dyadic_non_scalar) \
    X(GRADEDOWNCOLLATING, 171, "GRADEDOWNCOLLATING", "gD", Dyadic_non_scalar) \
    X(DEAL, 172, "DEAL", "??", Dyadic_non_scalar) \
    X(FIND, 173, "FIND", "fd", Dyadic_non_scalar) \
    X(ENCODE, 174, "ENCODE", "ed", Dyadic_non_scalar) \
    X(DECODE, 175, "DECODE", "dd", Dyadic_non_scalar) \
    X(MATRIXDIVIDE, 176, "MATRIXDIVIDE", "md", Dyadic_non_scalar) \
    X(MATCH, 177, "MATCH", "ma", Dyadic_non_scalar) \
    X(FORMATSPECIFIED, 178, "FORMATSPECIFIED", "ff", Dyadic_non_scalar) \
    X(INDEXING, 179, "INDEXING", "ig", Dyadic_non_scalar) \
    X(INDEX, 180, "INDEX", "ix", Dyadic_non_scalar) \
    X(INDEXAXIS, 181, "INDEXAXIS", "iy", Dyadic_non_scalar) \
    X(EXPAND, 182, "EXPAND", "ex", Dyadic_non_scalar) \
    X(EXPANDAXIS, 183, "EXPANDAXIS", "ey", Dyadic_non_scalar) \
    X(EXPANDLASTAXIS, 184, "EXPANDLASTAXIS", "ez", Dyadic_non_scalar) \
    X(OUTERPRODUCT, 185, "OUTERPRODUCT", "op", Dyadic_non_scalar) \
    X(INNERPRODUCT, 186, "INNERPRODUCT", "ip", Dyadic_non_scalar) \
    X(SCAN, 187, "SCAN", "\\\\", Monadic_non_scalar) \
    X(SCANAXIS, 188, "SCANAXIS", "\\a", Dyadic_non_scalar) \
    X(SCANLASTAXIS, 189, "SCANLASTAXIS", "\\l", Monadic_non_scalar) \
    X(REDUCE, 190, "REDUCE", "//", Monadic_non_scalar) \
    X(REDUCEAXIS, 191, "REDUCEAXIS", "/a", Dyadic_non_scalar) \
    X(REDUCELASTAXIS, 192, "REDUCELASTAXIS", "/l", Monadic_non_scalar) \
    X(REDUCENWISE, 193, "REDUCENWISE", "/n", Dyadic_non_scalar) \
    X(REDUCENWISEAXIS, 194, "REDUCENWISEAXIS", "/m", Dyadic_non_scalar) \
    X(REDUCENWISELASTAXIS, 195, "REDUCENWISELASTAXIS", "/o", Dyadic_non_scalar) \
    X(COMPRESS, 196, "COMPRESS", "qq", Dyadic_non_scalar) \
    X(COMPRESSAXIS, 197, "COMPRESSAXIS", "qa", Dyadic_non_scalar) \
    X(COMPRESSLASTAXIS, 198, "COMPRESSLASTAXIS", "ql", Dyadic_non_scalar) \
    X(REPLICATE, 199, "REPLICATE", "/p", Dyadic_non_scalar) \
    X(REPLICATEAXIS, 200, "REPLICATEAXIS", "/q", Dyadic_non_scalar) \
    X(REPLICATELASTAXIS, 201, "REPLICATELASTAXIS", "/r", Dyadic_non_scalar) \
    X(ROTATE, 202, "ROTATE", "ro", Dyadic_non_scalar) \
    X(ROTATEAXIS, 203, "ROTATEAXIS", "rp", Dyadic_non_scalar) \
    X(ROTATELASTAXIS, 204, "ROTATELASTAXIS", "rq", Dyadic_non_scalar) \
    X(TRANSPOSEGENERAL, 205, "TRANSPOSEGENERAL", "tg", Dyadic_non_scalar) \
    X(INTRODUCE, 206, "INTRODUCE", "it", Triadic_non_scalar) \
    X(EXTRODUCE, 207, "EXTRODUCE", "et", Triadic_non_scalar) \
    X(MASK, 208, "MASK", "ms", Triadic_control) \
    X(EACH, 209, "EACH", "ea", Dyadic_control) \
    X(CONTEXT, 210, "CONTEXT", "ct", Neadic_control) \
    X(ASSIGN, 211, "ASSIGN", "aS", Dyadic_control) \
    X(SET, 212, "SET", "st", Dyadic_control) \
    X(FORGET, 213, "FORGET", "fo", Monadic_control) \
    X(IF, 214, "IF", "if", Dyadic_control) \
    X(CLEAR, 215, "CLEAR", "cl", Neadic_control) \
    X(DISCARD, 216, "DISCARD", "dC", Neadic_control) \
    X(RIGHT, 217, "RIGHT", "ri", Neadic_control) \
    X(SWAP, 218, "SWAP", "sw", Neadic_control) \
    X(DIP, 219, "DIP", "dI", Dyadic_control) \
    X(DEEP, 220, "DEEP", "DI", Triadic_control) \
    X(PEEK, 221, "PEEK", "PI", Monadic_control) \
    X(POKE, 222, "POKE", "PO", Dyadic_control) \
    X(GOTO, 223, "GOTO", "go", Monadic_control) \
    X(JUMP, 224, "JUMP", "jp", Monadic_control) \
    X(CHECK, 225, "CHECK", "ch", Monadic_control) \
    X(WIPE, 226, "WIPE", "wp", Niladic_control) \
    X(DUPLICATE, 227, "DUPLICATE", "dl", Monadic_control) \
    X(RETURN, 228, "RETURN", "rt", Niladic_control) \
    X(YIELD, 229, "YIELD", "yi", Niladic_control) \
    X(YIELDTO, 230, "YIELDTO", "yt", Monadic_control) \
    X(FUNCTIONEND, 231, "FUNCTIONEND", "; ", Niladic_control) \
    X(PARALLEL, 232, "PARALLEL", "||", Niladic_control) \
    X(NOOP, 233, "NOOP", "--", Niladic_control) \
    X(TRACE, 234, "TRACE", "  ", Neadic_special) \
    X(STEP, 235, "STEP", "  ", Neadic_special) \
    X(RUN, 236, "RUN", "  ", Neadic_special) \
    X(ENDPROCESS, 237, "ENDPROCESS", "OF", Niladic_control) \
    X(WRAP, 238, "WRAP", "oo", Modifier) \
    X(REFLECT, 239, "REFLECT", "ii", Modifier) \
    X(EXACT, 240, "EXACT", "xx", Modifier) \
    X(IF_YES, 241, "IF_YES", "?y", Modifier) \
    X(IF_NO, 242, "IF_NO", "?n", Modifier) \
    X(BASIC, 243, "BASIC", "__", Modifier) \
    X(PREVIOUS, 244, "PREVIOUS", "^^", Modifier) \
    X(SMALL, 245, "SMALL", "ss", Modifier) \
    X(LARGE, 246, "LARGE", "ll", Modifier) \
    X(SGIG, 247, "", "\0\0", Neadic_control) \
    X(SAIG, 248, "", "\0\0", Neadic_control) \
    X(SAIL, 249, "", "\0\0", Neadic_control) \
    X(SLIL, 250, "", "\0\0", Neadic_control) \
    X(END_OF_TOKENS, 251, "", "\0\0", Neadic_control) \

// The 16-bit base lets a token be stored whole in the `verb` and `adverb` words of a descriptor's
// `operator_`. With the highest token at 251, FUNCTIONKIND (0xFFFB, 65531) in an adverb cannot be
// mistaken for one. The enum is unscoped, so tokens index the tables without a cast, but their
// names share one scope with the enumerators of structures.h. A row called OPERATOR would clash
// with the rank of that name; the row is OPER, and only its printed text reads OPERATOR.
enum tokens : uint16_t {
// Only the first two columns are used here: the ADD row becomes `ADD = 118,`. The comma that ends
// each expansion lets the second names follow the list directly in the same enum.
#define QUENTH_TOKEN_ENUM(name, number, instruction, code, operand_class) name = number,
    // This expands to 252 enumerators, from INPUT = 0 to END_OF_TOKENS = 251. The names pass
    // through the preprocessor as macro arguments, so an object-like macro defined earlier under
    // the name of a row, for instance by a system header, would be replaced before the enumerator
    // is formed.
    QUENTH_TOKENS(QUENTH_TOKEN_ENUM)
#undef QUENTH_TOKEN_ENUM
    // Second names that mark the start of a group.
    NILADIC = INPUT,
    // Tokens 5 (POSITION) to 70 (LOG) are exactly the rows of class Monadic_scalar, so a range
    // test and a look into `Types` agree here. These capital names are token numbers and must not
    // be compared with entries of `Types`, which hold `adics` values. MONADIC_SCALAR and
    // Monadic_scalar both happen to be 5, which would hide such a mix-up, while MONADIC_NON_SCALAR
    // is 71 and Monadic_non_scalar is 6.
    MONADIC_SCALAR = POSITION,
    // The stretch from 71 up to ADD is not all of one class. GROUP (94) is dyadic, and 108 to 117,
    // SLEEP to DO, are control tokens of differing operand counts, with WAIT niladic and LOOP
    // dyadic. Ask `Types` for the class of a single token instead of relying on the two marks
    // around it.
    MONADIC_NON_SCALAR = OUTPUT,
    // Tokens 118 (ADD) to 144 (NOTEQUIVALENT) are exactly the 27 rows of class Dyadic_scalar. A
    // new dyadic scalar row has to go inside this run, before WRITE, to keep the range and the
    // class column in agreement.
    DYADIC_SCALAR = ADD,
    // Of the 61 tokens from 145 to 205, six are monadic: CLOSE, REWIND, SCAN, SCANLASTAXIS, REDUCE
    // and REDUCELASTAXIS. Related tokens can therefore differ in operand count: SCAN (187) is
    // Monadic_non_scalar, but SCANAXIS (188) is Dyadic_non_scalar.
    DYADIC_NON_SCALAR = WRITE,
    // This group is just INTRODUCE (206) and EXTRODUCE (207), since the next mark stands at 208.
    // No row has the class Triadic_scalar, so there is no mark for it.
    TRIADIC_NON_SCALAR = INTRODUCE,
    // MASK (208) is alone between this mark and the next. The other token of class
    // Triadic_control, DEEP, is number 220 and lies in the group that starts at EACH.
    TRIADIC_CONTROL = MASK,
    // The 14 tokens from 209 to 222 are mixed, and only six are of class Dyadic_control: EACH,
    // ASSIGN, SET, IF, DIP and POKE. The rest include neadic stack tokens such as SWAP, the
    // monadic FORGET and PEEK, and the triadic DEEP. LOOP (111) is dyadic control as well but lies
    // far below this mark.
    DYADIC_CONTROL = EACH,
    // Among the control groups the numbers fall in operand count as they rise in value: triadic at
    // 208, dyadic at 209, monadic at 223, niladic at 228. That is the reverse of the scalar and
    // non-scalar marks, so code that walks the groups cannot assume one direction. Within 223 to
    // 227, WIPE (226) is niladic.
    MONADIC_CONTROL = GOTO,
    // From 228 to 237 the exceptions are YIELDTO (230), which is monadic, and TRACE, STEP and RUN
    // (234 to 236), which are Neadic_special. Those three also share a code of two blanks in
    // `Addressnames`, so a code cannot always be turned back into one token.
    NILADIC_CONTROL = RETURN,
    // The modifiers are the nine tokens 238 (WRAP) to 246 (LARGE). A test for `>= MODIFIER` alone
    // would also accept 247 to 251, the name kinds SGIG to SLIL and END_OF_TOKENS, whose class is
    // Neadic_control, so a range test needs LARGE as its upper end.
    MODIFIER = WRAP,
};

// This is 252, because END_OF_TOKENS has a row of its own in each table: index 251 is valid and
// 252 is past the end. The sum has to come from the last row. A row placed after END_OF_TOKENS
// would give the tables more initializers than they have room for, and the build would fail. The
// tables are const, which in C++ means internal linkage by default, so tokens.cpp must see the
// extern declarations below before it defines them.
constexpr int NUMBER_OF_TOKENS = END_OF_TOKENS + 1;

// The name of every token (up to 31 characters; empty for tokens 247 to 251).
extern const char Instructions[NUMBER_OF_TOKENS][32];
// The two-character code of every token in the compact code text.
extern const char Addressnames[NUMBER_OF_TOKENS][3];
// The operand class (`adics`) of every token.
extern const uint16_t Types[NUMBER_OF_TOKENS];

#endif
