// dictionary.cpp: writes libFuzzer's dictionary for the harness to standard
// output, from the table of spellings itself, so that it names every word and
// symbol the compiler knows and cannot fall behind it.
//
// A spelling of several parts is written with one blank between its parts.
// Then come the marks that the scanner reads outside the table: quotes,
// brackets, the name and address prefixes, the minus sign and the forms of
// numbers.
#include <cstdio>
#include <set>
#include <string>

#include "frontend/vocabulary.h"

namespace {

std::set<std::string> written;

void entry(const std::string& text) {
    if (!written.insert(text).second) return;  // a spelling that two rows share
    std::fputc('"', stdout);
    for (unsigned char byte : text) {
        if (byte == '"' || byte == '\\')
            std::printf("\\%c", byte);
        else if (byte < 0x20 || byte >= 0x7F)
            std::printf("\\x%02X", byte);
        else
            std::fputc(byte, stdout);
    }
    std::fputs("\"\n", stdout);
}

const char* const marks[] = {
    "(", ")", "'", "\"", "`", "@", "$", "%", "#", "_", "[", "]", "-", "\xAF", " ", "\n", "\t",
    "1E", "E-", "J", "0.5", "1073741823", "1073741824", "-1", "0", "1E308", "#IO", "#CT",
};

}  // namespace

int main() {
    for (size_t row = 0; row < vocabularysize; ++row) {
        std::string text;
        for (const char* c = vocabulary[row].text; *c; ++c)
            text += (*c == BLANKRUN || *c == QUOTERUN) ? ' ' : *c;
        entry(text);
    }
    for (const char* mark : marks) entry(mark);
    return 0;
}
