// input.cpp: the compiler's input routine: the look-ahead buffer, which the
// source fills a line at a time, and the return of what was read and not used
// to its own source (a text, a seekable stream, or the characters a stream
// that cannot seek keeps for its next compilation).
#include <cerrno>
#include <cstdio>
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

// Characters that a stream which cannot seek keeps for its next compilation.
struct keptcharacters {
    FILE* stream;
    std::string characters;
};
keptcharacters kept[8];

// Appends the rest of the source's current line to the look-ahead: up to
// its newline or NUL, which is taken too, or up to the end of the source.
// True when the source ended before a newline or NUL: a text after it has
// delivered its NUL, a stream at its end. A text is copied a line at a time;
// a stream is read through its buffer a byte at a time but appended in
// chunks, and never beyond the line, so that a terminal is not waited on
// for more than the line it has delivered.
bool readline(compilation& c) {
    if (c.string) {
        if (c.textended) return true;
        const unsigned char* end = c.string;
        while (*end != '\n' && *end != 0) ++end;
        if (*end == 0) c.textended = true;
        c.look.append(reinterpret_cast<const char*>(c.string), static_cast<size_t>(end + 1 - c.string));
        c.string += end + 1 - c.string;
        return false;
    }
    if (!c.stream) return true;
    char chunk[512];
    size_t count = 0;
    for (;;) {
        int byte = getc_unlocked(c.stream);
        if (byte == EOF) {
            if (std::ferror(c.stream) && errno == EINTR) {
                // A signal ended the wait: an interrupt in a run ends the
                // reading (pollinterrupt jumps), else the wait goes on.
                std::clearerr(c.stream);
                c.look.append(chunk, count);
                count = 0;
                pollinterrupt();
                continue;
            }
            c.look.append(chunk, count);
            return true;
        }
        chunk[count++] = static_cast<char>(byte);
        if (byte == '\n' || byte == 0) break;
        if (count == sizeof chunk) {
            c.look.append(chunk, count);
            count = 0;
        }
    }
    c.look.append(chunk, count);
    // An endless stream (a device, a pipe that never ends a line) is read a
    // line at a time: each is a safe point for an interrupt in a run.
    pollinterrupt();
    return false;
}

}  // namespace

// The characters the stream kept from its last compilation come first.
void takekept(compilation& c) {
    if (!c.stream) return;
    for (keptcharacters& k : kept) {
        if (k.stream == c.stream) {
            c.look.swap(k.characters);
            k.characters.clear();
            k.stream = nullptr;
            return;
        }
    }
}

// Hands the characters read and not used back to their source: a text keeps
// them by its position, a seekable stream by seeking back over them, any
// other stream in `kept`.
void giveback(compilation& c) {
    size_t pending = c.look.size() - c.head;
    if (c.string) {
        c.string -= pending;
    } else if (pending && c.stream) {
        if (std::ftell(c.stream) < 0 || std::fseek(c.stream, -static_cast<long>(pending), SEEK_CUR) != 0) {
            keptcharacters* slot = nullptr;
            for (keptcharacters& k : kept)
                if (!slot && !k.stream) slot = &k;
            if (!slot) slot = &kept[0];
            slot->stream = c.stream;
            slot->characters.assign(c.look, c.head, pending);
        }
    }
    c.look.clear();
    c.head = 0;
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
        if (k.characters.empty()) k.stream = nullptr;
        return byte;
    }
    return EOF;
}
