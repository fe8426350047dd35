// input.cpp: the compiler's input routine: the look-ahead buffer, which the
// source fills a line at a time, and the return of what was read and not used
// to its own source (a text, a seekable stream, or the characters a stream
// that cannot seek keeps for its next compilation).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/compilation.h"
#include "frontend/fill.h"
#include "report/exception.h"

namespace scanner {

/*
 * Input. The look-ahead buffer holds what was read from the source; only
 * characters before `head` have been used. What a program leaves unused
 * goes back to its source in time independent of how much of the line is
 * left, so that many programs on one line cost what they read. A text is read up to its NUL,
 * which is delivered as a character (a blank to the scanner) and is the last:
 * the byte 0xFF is an ordinary character, as every other byte.
 */

namespace {

// What a stream keeps from its last compilation, in the look-ahead buffer
// itself, so that handing it over either way moves no byte: from `head` on,
// the scanner's pending look-ahead (`scanned` bytes), which only the next
// compilation reads, and, for a stream that cannot seek back, the characters
// read past it, which any reader of the stream takes first (keptbyte).
struct keptcharacters {
    FILE* stream;
    std::string look;
    size_t head;
    size_t scanned;

    size_t characters() const { return look.size() - head - scanned; }
    void forget() {
        stream = nullptr;
        look.clear();
        head = scanned = 0;
    }
};
keptcharacters kept[8];

// How much a source that need not be read a line at a time gives at once:
// the first read of a compilation is short, as most programs are, and each
// further one twice as long, so that a long line costs each program only
// what it reads of it and a long program few reads.
constexpr size_t FIRSTREAD = 256;
constexpr size_t LONGESTTEXTREAD = size_t(64) << 10;
constexpr size_t STREAMCHUNK = 4096;

size_t nextread(compilation& c, size_t longest) {
    const size_t want = c.reads ? c.reads : FIRSTREAD;
    c.reads = want * 2 < longest ? want * 2 : longest;
    return want < longest ? want : longest;
}

// Whether the stream can seek back over what a compilation read and did not
// use: then it is read a piece at a time and gets back the rest of the
// piece, else a line at a time, and the rest waits in `kept`.
bool seekable(compilation& c) {
    if (c.seeks == 0) c.seeks = std::ftell(c.stream) >= 0 ? 1 : -1;
    return c.seeks > 0;
}

// Appends to the look-ahead more of the source's current line, up to its
// newline, which is taken too (in a text also up to its NUL), or up to the
// end of the source. True when the source ended first: a text after it has
// delivered its NUL, a stream at its end. A text and a seekable stream give
// a piece of the line at a time (nextread), since what is not used goes back
// to them at no cost; any other stream is read through its buffer up to its
// newline and never beyond it, so that a terminal is not waited on for more
// than the line it has delivered. (A NUL ends no line of a stream: the bytes
// after it are look-ahead as any other, and go back to the stream if unused.)
bool readline(compilation& c) {
    if (c.string) {
        if (c.textended) return true;
        const size_t want = nextread(c, LONGESTTEXTREAD);
        const char* text = reinterpret_cast<const char*>(c.string);
        const size_t before = strnlen(text, want);  // the bytes before the NUL, within want
        const void* newline = std::memchr(text, '\n', before);
        size_t taken = want;
        if (newline) {
            taken = static_cast<size_t>(static_cast<const char*>(newline) - text) + 1;
        } else if (before < want) {
            taken = before + 1;
            c.textended = true;
        }
        c.look.append(text, taken);
        c.string += taken;
        return false;
    }
    if (!c.stream) return true;
    const bool piecewise = seekable(c);
    // fgets stops at the newline and writes a NUL after the last byte it
    // read; the bytes past that NUL keep the filler, so the last NUL of the
    // chunk tells the count even where the line holds NULs of its own.
    for (;;) {
        char chunk[STREAMCHUNK];
        const size_t size = piecewise ? nextread(c, sizeof chunk) : sizeof chunk;
        std::memset(chunk, 1, size);
        if (!std::fgets(chunk, static_cast<int>(size), c.stream)) {
            if (std::ferror(c.stream) && errno == EINTR) {
                // A signal ended the wait: an interrupt in a run ends the
                // reading (pollinterrupt jumps), else the wait goes on.
                std::clearerr(c.stream);
                pollinterrupt();
                continue;
            }
            return true;
        }
        const size_t count = static_cast<size_t>(static_cast<const char*>(memrchr(chunk, 0, size)) - chunk);
        c.look.append(chunk, count);
        // An endless stream (a device, a pipe that never ends a line) is
        // read a chunk at a time: each is a safe point for an interrupt.
        pollinterrupt();
        if (piecewise || (count > 0 && chunk[count - 1] == '\n')) return false;
    }
}

keptcharacters* keptfor(const FILE* stream) {
    for (keptcharacters& k : kept)
        if (k.stream == stream) return &k;
    return nullptr;
}

}  // namespace

// The characters the stream kept from its last compilation come first: its
// pending look-ahead, then what was read past it.
void takekept(compilation& c) {
    if (!c.stream) return;
    if (keptcharacters* k = keptfor(c.stream)) {
        c.look.swap(k->look);
        c.head = k->head;
        k->forget();
    }
}

// Hands the characters read and not used back to their source: a text keeps
// them by its position, a seekable stream by seeking back over them, any
// other stream in `kept`. Standard input, which QUOTEDIN and WAIT read as
// well, keeps the scanner's look-ahead apart in `kept`, so that they read
// only what lies beyond it. (A file is read by nothing but its own
// compilations; what it keeps goes with forgetkept when it is closed.)
void giveback(compilation& c) {
    size_t unused = c.look.size() - c.head;
    if (c.string) {
        c.string -= unused;
    } else if (unused && c.stream) {
        const size_t scanned = c.stream != stdin ? 0 : c.scanned < unused ? c.scanned : unused;
        const size_t rest = unused - scanned;
        const bool seeks = rest == 0 || (std::ftell(c.stream) >= 0 &&
                                         std::fseek(c.stream, -static_cast<long>(rest), SEEK_CUR) == 0);
        if (!seeks || scanned) {
            keptcharacters* slot = keptfor(nullptr);
            if (!slot) slot = &kept[0];
            if (seeks) c.look.resize(c.head + scanned);
            slot->stream = c.stream;
            slot->look.swap(c.look);
            slot->head = c.head;
            slot->scanned = scanned;
        }
    }
    c.look.clear();
    c.head = 0;
    c.scanned = 0;
}

// Reads on until the look-ahead holds the byte wanted, a line or a piece of
// one at a time (readline), so that the scanner goes to the source once a
// line rather than once a byte; a line is all that a terminal has delivered,
// so this never waits for more than a reader of single bytes would. What is
// read and not used is handed back by giveback.
int readahead(compilation& c, size_t offset) {
    while (c.look.size() - c.head <= offset) {
        if (c.atend) return ENDOFINPUT;
        if (readline(c)) {
            c.atend = true;
            if (c.look.size() - c.head <= offset) return ENDOFINPUT;
        }
    }
    return static_cast<unsigned char>(c.look[c.head + offset]);
}

void compact(compilation& c) {
    c.look.erase(0, c.head);
    c.head = 0;
}

void consume(compilation& c, size_t count) {
    c.word.assign(c.look.data() + c.head, count);
    advance(c, count);
}

size_t countdigitsfrom(compilation& c, size_t offset, size_t count) {
    for (;;) {
        const char* text = c.look.data();
        const size_t end = c.look.size();
        size_t at = c.head + offset + count;
        while (at < end && digitbyte(text[at])) ++at;
        count = at - c.head - offset;
        if (at < end || !digitbyte(readahead(c, offset + count))) return count;
    }
}

void fixsign(std::string& text) {
    for (char& byte : text)
        if (static_cast<unsigned char>(byte) == 0xAF) byte = '-';
}

}  // namespace scanner

int keptbyte(FILE* stream) {
    scanner::keptcharacters* k = scanner::keptfor(stream);
    if (!stream || !k || k->characters() == 0) return EOF;
    // The first character read past the pending look-ahead goes; the pending
    // bytes move up over it.
    char* at = k->look.data() + k->head;
    const int byte = static_cast<unsigned char>(at[k->scanned]);
    std::memmove(at + 1, at, k->scanned);
    if (++k->head == k->look.size()) k->forget();
    return byte;
}

bool keepscharacters(FILE* stream) {
    const scanner::keptcharacters* k = stream ? scanner::keptfor(stream) : nullptr;
    return k && k->head < k->look.size();
}

void forgetkept(FILE* stream) {
    if (scanner::keptcharacters* k = stream ? scanner::keptfor(stream) : nullptr) k->forget();
}
