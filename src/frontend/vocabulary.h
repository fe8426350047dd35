// vocabulary.h: the vocabulary of the language, as one table of spellings.
//
// Every instruction word, every symbol of the program's own 8-bit character
// set and every word that acts on the compiler itself is one row of
// `vocabulary`: its spelling, what it compiles to and whether it needs a
// delimiter after it. The scanner takes the longest row that matches (the
// delimiter counts towards the length, as it decides between rows and the
// other forms of the language) and acts on the row's kind.
//
// A spelling is the text as written. Words of several parts ("LSB" "OPEN",
// "NEW" "SMALL" "CONTEXT") separate their parts by BLANKRUN, which matches
// any run of blanks (space, tab, carriage return, newline) or none; QUOTERUN
// also lets the run hold double quotes and vertical bars ("FIRST" "ELEMENT").
// Bytes of the 8-bit set are written in hexadecimal escapes.
#ifndef QUENTH_FRONTEND_VOCABULARY_H
#define QUENTH_FRONTEND_VOCABULARY_H

#include <cstddef>
#include <cstdint>

constexpr char BLANKRUN = '\x01';
constexpr char QUOTERUN = '\x04';

// What a matched row compiles to.
enum class wordkind : uint8_t {
    operation,      // one operation cell: `token` with modifier `adverb`
    circularword,   // a selector constant (`argument`), then CIRCULAR
    powerword,      // an exponent constant (`exponent`), then POWER
    combining,      // rewrites the previous operation cell into `token`; error `argument`
    condition,      // IF_YES or IF_NO on the previous cell
    maskmodifier,   // WRAP or REFLECT recorded for the following MASK
    builtinnext,    // "::": the next word is the built-in instruction
    yieldto,        // YIELDTO, then RETURN
    run,            // RUN, RUNALL: switches step output off, or compiles RUN
    breakword,      // BREAK: abandons the compilation
    nil,            // #NIL: the empty vector
    header,         // opens a definition with `argument` arguments and no locals
    close,          // ";", FUNCTIONEND: closes the innermost definition
    endmark,        // ".", "END": ends the program
};

struct spelling {
    const char* text;
    uint16_t token;     // instruction token (tokens.h)
    uint16_t adverb;    // modifier stored in operator.adverb, 0 for none
    wordkind kind;
    bool freestanding;  // needs no delimiter after it
    int32_t argument;   // selector, number of arguments or error number, by kind
    double exponent;    // exponent of a power word
};

extern const spelling vocabulary[];
extern const size_t vocabularysize;

// Delimiter after a word: any byte but a letter, a digit or '_'; NUL counts.
inline bool isdelimiter(int byte) {
    return byte >= 0 && !((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || byte == '_');
}

#endif
