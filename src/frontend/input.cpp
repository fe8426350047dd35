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
 * characters before `head` have been used. A text is read up to its NUL,
 * which is delivered as a character (a blank to the scanner) and is the last:
 * the byte 0xFF is an ordinary character, as every other byte.
 */

namespace {

// What a stream keeps from its last compilation: the scanner's pending
// look-ahead, which only the next compilation reads, and, for a stream that
// cannot seek back, the characters read past it, which any reader of the
// stream takes first (keptbyte).
struct keptcharacters {
    FILE* stream;
    std::string pending;
    std::string characters;
};
keptcharacters kept[8];

// Appends the rest of the source's current line to the look-ahead: up to
// its newline, which is taken too (in a text also up to its NUL), or up to
// the end of the source. True when the source ended first: a text after it
// has delivered its NUL, a stream at its end. A line is found and copied in
// bulk; a stream is read through its buffer up to its newline and never
// beyond it, so that a terminal is not waited on for more than the line it
// has delivered. (A NUL ends no line of a stream: the bytes after it are
// look-ahead as any other, and go back to the stream if unused.)
bool readline(compilation& c) {
    if (c.string) {
        if (c.textended) return true;
        const unsigned char* end = c.string + std::strcspn(reinterpret_cast<const char*>(c.string), "\n");
        if (*end == 0) c.textended = true;
        c.look.append(reinterpret_cast<const char*>(c.string), static_cast<size_t>(end + 1 - c.string));
        c.string += end + 1 - c.string;
        return false;
    }
    if (!c.stream) return true;
    // fgets stops at the newline and writes a NUL after the last byte it
    // read; the bytes past that NUL keep the filler, so the last NUL of the
    // chunk tells the count even where the line holds NULs of its own.
    for (;;) {
        char chunk[4096];
        std::memset(chunk, 1, sizeof chunk);
        if (!std::fgets(chunk, sizeof chunk, c.stream)) {
            if (std::ferror(c.stream) && errno == EINTR) {
                // A signal ended the wait: an interrupt in a run ends the
                // reading (pollinterrupt jumps), else the wait goes on.
                std::clearerr(c.stream);
                pollinterrupt();
                continue;
            }
            return true;
        }
        const size_t count = static_cast<size_t>(static_cast<const char*>(memrchr(chunk, 0, sizeof chunk)) - chunk);
        c.look.append(chunk, count);
        // An endless stream (a device, a pipe that never ends a line) is
        // read a chunk at a time: each is a safe point for an interrupt.
        pollinterrupt();
        if (count > 0 && chunk[count - 1] == '\n') return false;
    }
}

}  // namespace

// The characters the stream kept from its last compilation come first: its
// pending look-ahead, then what was read past it.
void takekept(compilation& c) {
    if (!c.stream) return;
    for (keptcharacters& k : kept) {
        if (k.stream == c.stream) {
            c.look.swap(k.pending);
            c.look += k.characters;
            k.pending.clear();
            k.characters.clear();
            k.stream = nullptr;
            return;
        }
    }
}

// Hands the characters read and not used back to their source: a text keeps
// them by its position, a seekable stream by seeking back over them, any
// other stream in `kept`. Standard input, which QUOTEDIN and WAIT read as
// well, keeps the scanner's look-ahead apart in `kept`, so that they read
// only what lies beyond it. (A file is read by nothing but its own
// compilations, and is closed with nothing kept for it.)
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
            keptcharacters* slot = nullptr;
            for (keptcharacters& k : kept)
                if (!slot && !k.stream) slot = &k;
            if (!slot) slot = &kept[0];
            slot->stream = c.stream;
            slot->pending.assign(c.look, c.head, scanned);
            if (seeks)
                slot->characters.clear();
            else
                slot->characters.assign(c.look, c.head + scanned, rest);
        }
    }
    c.look.clear();
    c.head = 0;
    c.scanned = 0;
}

// Reads on to the end of the line that holds the byte wanted, so that the
// scanner goes to the source once a line rather than once a byte; a line is
// all that a terminal has delivered, so this never waits for more than a
// reader of single bytes would. What is read and not used is handed back by
// giveback.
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

void echo(compilation& c) {
    std::fputc(peek(c, 0), stdout);
    advance(c, 1);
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
    for (auto& k : scanner::kept) {
        if (k.stream != stream || k.characters.empty()) continue;
        int byte = static_cast<unsigned char>(k.characters[0]);
        k.characters.erase(0, 1);
        if (k.characters.empty() && k.pending.empty()) k.stream = nullptr;
        return byte;
    }
    return EOF;
}
