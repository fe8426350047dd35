// tokens.cpp: the three tables indexed by token, stamped out of QUENTH_TOKENS.
#include "core/tokens.h"

const char Instructions[NUMBER_OF_TOKENS][32] = {
#define QUENTH_TOKEN_NAME(name, number, instruction, code, operand_class) instruction,
    QUENTH_TOKENS(QUENTH_TOKEN_NAME)
#undef QUENTH_TOKEN_NAME
};

const char Addressnames[NUMBER_OF_TOKENS][3] = {
#define QUENTH_TOKEN_CODE(name, number, instruction, code, operand_class) code,
    QUENTH_TOKENS(QUENTH_TOKEN_CODE)
#undef QUENTH_TOKEN_CODE
};

const uint16_t Types[NUMBER_OF_TOKENS] = {
#define QUENTH_TOKEN_CLASS(name, number, instruction, code, operand_class) operand_class,
    QUENTH_TOKENS(QUENTH_TOKEN_CLASS)
#undef QUENTH_TOKEN_CLASS
};

// The list must run 0, 1, 2 ... without gaps: each row's number is its index.
#define QUENTH_TOKEN_CHECK(name, number, instruction, code, operand_class) \
    static_assert(name == number);
QUENTH_TOKENS(QUENTH_TOKEN_CHECK)
#undef QUENTH_TOKEN_CHECK
