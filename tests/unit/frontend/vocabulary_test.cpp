// vocabulary_test.cpp: the token list, the table of operations and the table
// of spellings held to each other.
//
// A row of the table of operations that is built but that no spelling
// compiles to is a function no program reaches, and the build says nothing
// about it: this test does. It also holds the two-character codes of the
// compact code text apart, as different code must be spelled apart there.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/operationtable.h"
#include "core/tokens.h"
#include "frontend/vocabulary.h"

namespace {

// The instruction tokens that one row of the vocabulary compiles to, by its
// kind (frontend/scanner.cpp, vocabularyword). A modifier kept in a cell's
// adverb (FIRST in FIRSTONE, SMALL in LSB OPEN) is no instruction of its own.
std::vector<uint16_t> tokensof(const spelling& row) {
    switch (row.kind) {
    case wordkind::operation:
    case wordkind::circularword:    // a selector constant, then CIRCULAR
    case wordkind::powerword:       // an exponent constant, then POWER
    case wordkind::combining:       // the previous operation cell rewritten into the token
    case wordkind::condition:
    case wordkind::run:
        return {row.token};
    case wordkind::maskmodifier:    // MASK, the modifier in its adverb
        return {MASK};
    case wordkind::yieldto:
        return {YIELDTO, RETURN};
    case wordkind::close:           // the definition's FUNCTIONEND cell
        return {FUNCTIONEND};
    case wordkind::builtinnext:
    case wordkind::breakword:
    case wordkind::nil:
    case wordkind::header:
    case wordkind::endmark:
        return {};
    }
    return {};
}

// The built tokens that no spelling compiles to, each with its reason. Beyond
// the rows, the compiler makes only NOOP cells (labels, comments), ENDPROCESS
// cells (the end of a line typed at the step prompt) and FUNCTIONEND cells
// (the end of a definition), which rows spell too. A token joins this list
// only with the reason it is built and yet unspelled.
const std::map<uint16_t, const char*> unspelled = {
    // The operation is built, but the language has no word for it, so that
    // compiled programs never wait for a key.
    {WAIT, "the language has no word for WAIT"},
    // The word DEEP compiles to DIP; the machine does the same work for a
    // cell that holds either token.
    {DEEP, "the word DEEP compiles to DIP"},
};

std::set<uint16_t> spelledtokens() {
    std::set<uint16_t> spelled;
    for (size_t i = 0; i < vocabularysize; ++i)
        for (uint16_t token : tokensof(vocabulary[i])) spelled.insert(token);
    return spelled;
}

std::string nameof(int token) { return std::string(Instructions[token]) + " (" + std::to_string(token) + ")"; }

TEST(Vocabulary, EveryBuiltRowHasASpelling) {
    const std::set<uint16_t> spelled = spelledtokens();
    for (int token = 0; token < NUMBER_OF_TOKENS; ++token) {
        if (operationtable[token].form == callingform::unbuilt) continue;
        EXPECT_TRUE(spelled.count(static_cast<uint16_t>(token)) || unspelled.count(static_cast<uint16_t>(token)))
            << nameof(token) << " is built, but no row of the vocabulary (frontend/vocabulary.cpp) compiles to it";
    }
}

TEST(Vocabulary, TheUnspelledListStaysShort) {
    // A token leaves the list once a spelling makes it or its row is unbuilt.
    const std::set<uint16_t> spelled = spelledtokens();
    for (const auto& [token, reason] : unspelled) {
        EXPECT_NE(operationtable[token].form, callingform::unbuilt) << nameof(token) << ": " << reason;
        EXPECT_FALSE(spelled.count(token)) << nameof(token) << ": " << reason;
    }
}

TEST(Vocabulary, NoTwoRowsShareASpelling) {
    // The scanner takes the first of the longest matches: a second row of
    // the same text would never be reached.
    std::map<std::string, size_t> first;
    for (size_t i = 0; i < vocabularysize; ++i) {
        const auto [at, added] = first.emplace(vocabulary[i].text, i);
        EXPECT_TRUE(added) << "rows " << at->second << " and " << i << " are both spelled " << vocabulary[i].text;
    }
}

// The tokens that have always shared a code, kept because the names that AT,
// GET and DO make of code are spelled with these codes; a memo key spells a
// token by its number instead, so that it tells them apart
// (storage/compact.cpp). The name kinds (SGIG to SLIL) and END_OF_TOKENS are
// never instructions and have no code. Any other code belongs to one token.
const std::map<std::string, std::set<uint16_t>> sharedcodes = {
    {",a", {RAVELAXIS, CATENATEAXIS}},
    {"  ", {TRACE, STEP, RUN}},
    {"", {SGIG, SAIG, SAIL, SLIL, END_OF_TOKENS}},
};

TEST(Vocabulary, TheCodesOfTheTokensAreUnique) {
    std::map<std::string, std::set<uint16_t>> holders;
    for (int token = 0; token < NUMBER_OF_TOKENS; ++token) {
        const std::string code(Addressnames[token], strnlen(Addressnames[token], 2));
        EXPECT_TRUE(code.empty() || code.size() == 2) << nameof(token) << " has a code of one character";
        holders[code].insert(static_cast<uint16_t>(token));
    }
    for (const auto& [code, tokens] : holders) {
        if (tokens.size() == 1) continue;
        const auto known = sharedcodes.find(code);
        EXPECT_TRUE(known != sharedcodes.end() && known->second == tokens)
            << "the code \"" << code << "\" is shared by " << tokens.size() << " tokens, among them "
            << nameof(*tokens.begin()) << " and " << nameof(*tokens.rbegin());
    }
}

}  // namespace
