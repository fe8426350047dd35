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

// Each row's number is its place in the list, 0, 1, 2 ... without gaps or
// repeats, so that the tables above, filled in list order, are indexed by
// token. The enum takes each number as written, so it is the numbers in
// list order that are checked.
namespace {
constexpr uint16_t listednumbers[] = {
#define QUENTH_TOKEN_NUMBER(name, number, instruction, code, operand_class) number,
    QUENTH_TOKENS(QUENTH_TOKEN_NUMBER)
#undef QUENTH_TOKEN_NUMBER
};

constexpr bool numberedbyplace() {
    if (sizeof listednumbers / sizeof listednumbers[0] != NUMBER_OF_TOKENS) return false;
    for (int place = 0; place < NUMBER_OF_TOKENS; ++place)
        if (listednumbers[place] != place) return false;
    return true;
}
}  // namespace
static_assert(numberedbyplace(), "QUENTH_TOKENS: a row's number is not its place in the list");

// The keys of remembered results spell a token's number in two digits of
// four bits (storage/compact.cpp).
static_assert(NUMBER_OF_TOKENS <= 256, "QUENTH_TOKENS: a memo key cannot spell a token beyond 255");
