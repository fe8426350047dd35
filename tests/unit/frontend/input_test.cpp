// input_test.cpp: the compiler's input routine over a long line of many
// programs: a text and a seekable stream are read a piece of the line at a
// time and take back what a program did not use, a stream that cannot seek
// keeps it, and each program finds its words whole wherever a piece ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/structures.h"
#include "frontend/fill.h"
#include "machine/machine.h"

namespace {

// One line of programs of every length from 3 bytes to a few hundred, so
// that the pieces the line is read in end inside numbers, names, blanks and
// end marks alike: program k pushes the number k, and every seventh a name
// longer than the first piece too. Ends gets the offset after each end mark.
std::string longline(int programs, std::vector<size_t>& ends, std::vector<std::string>& names) {
    std::string line;
    for (int k = 1; k <= programs; ++k) {
        line += std::to_string(k);
        line.append(static_cast<size_t>(k % 5), ' ');
        std::string name;
        if (k % 7 == 0) {
            name = "n" + std::string(static_cast<size_t>(250 + k % 40), 'a' + static_cast<char>(k % 26));
            line += ' ' + name;
        }
        names.push_back(name);
        line += " .";
        ends.push_back(line.size());
        line += ' ';
    }
    return line + "\n";
}

struct program {
    std::vector<pointer> area = std::vector<pointer>(MAXINSTRUCTIONS);
    int32_t count = 0;
    ~program() { releaseprogram(area.data()); }
};

// What program k must have compiled to: k, and its name when it has one.
void expectprogram(const program& p, int k, const std::string& name) {
    ASSERT_EQ(p.count, name.empty() ? 2 : 3) << "program " << k;
    EXPECT_EQ(p.area[0].data_pointer->Integer.number, k);
    if (!name.empty()) {
        ASSERT_EQ(p.area[1].rank, VARIABLE) << "program " << k;
        EXPECT_EQ(reinterpret_cast<const char*>(p.area[1].shape_pointer), name) << "program " << k;
    }
}

FILE* streamof(const std::string& text) {
    FILE* stream = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), stream);
    std::rewind(stream);
    return stream;
}

// A text hands each program's rest back by its position, which lies right
// after the program's end mark, however much of the line was read.
TEST(InputLine, ATextGivesEachProgramOfALongLineItsPlace) {
    std::vector<size_t> ends;
    std::vector<std::string> names;
    const std::string line = longline(400, ends, names);
    std::vector<unsigned char> text(line.begin(), line.end());
    text.push_back(0);
    unsigned char* position = text.data();
    for (size_t k = 1; k <= ends.size(); ++k) {
        program p;
        p.count = fill(p.area.data(), nullptr, nullptr, nullptr, &position, NORMAL);
        expectprogram(p, static_cast<int>(k), names[k - 1]);
        EXPECT_EQ(static_cast<size_t>(position - text.data()), ends[k - 1]) << "program " << k;
    }
}

// A seekable stream takes the rest back by seeking: after each program it
// stands right after the end mark, for a file READ as for any reader.
TEST(InputLine, ASeekableStreamStandsAfterEachProgramOfALongLine) {
    std::vector<size_t> ends;
    std::vector<std::string> names;
    FILE* stream = streamof(longline(400, ends, names) + "0 .\n");
    for (size_t k = 1; k <= ends.size(); ++k) {
        program p;
        p.count = fill(p.area.data(), nullptr, nullptr, stream, nullptr, NORMAL);
        expectprogram(p, static_cast<int>(k), names[k - 1]);
        EXPECT_EQ(std::ftell(stream), static_cast<long>(ends[k - 1])) << "program " << k;
    }
    EXPECT_FALSE(keepscharacters(stream));
    EXPECT_EQ(std::fgetc(stream), ' ');
    EXPECT_EQ(std::fgetc(stream), '\n');
    std::fclose(stream);
}

// A pipe keeps the rest of the line: each program finds its own words, a
// reader of the stream outside the compiler takes the kept bytes first and
// one at a time, and the next program goes on after what it took. At the
// end of the stream the kept characters are still programs to read.
TEST(InputLine, APipeKeepsTheRestOfALongLineForItsNextReaders) {
    std::vector<size_t> ends;
    std::vector<std::string> names;
    const std::string line = longline(300, ends, names);
    int pipeends[2];
    ASSERT_EQ(pipe(pipeends), 0);
    FILE* reader = fdopen(pipeends[0], "r");
    FILE* writer = fdopen(pipeends[1], "w");
    std::fputs((line + "1 . 99 .").c_str(), writer);  // no newline: the last line meets the end
    std::fclose(writer);
    for (size_t k = 1; k <= ends.size(); ++k) {
        program p;
        p.count = fill(p.area.data(), nullptr, nullptr, reader, nullptr, NORMAL);
        expectprogram(p, static_cast<int>(k), names[k - 1]);
    }
    EXPECT_TRUE(keepscharacters(reader)) << "the newline after the last end mark";
    EXPECT_EQ(keptbyte(reader), ' ');
    EXPECT_EQ(keptbyte(reader), '\n');
    EXPECT_EQ(keptbyte(reader), EOF) << "the next line is not read yet";
    program first;
    first.count = fill(first.area.data(), nullptr, nullptr, reader, nullptr, NORMAL);
    expectprogram(first, 1, "");
    EXPECT_TRUE(std::feof(reader));
    EXPECT_TRUE(keepscharacters(reader));
    EXPECT_FALSE(lastprogram(first.area.data(), 0, reader)) << "99 is still to come";
    program last;
    last.count = fill(last.area.data(), nullptr, nullptr, reader, nullptr, NORMAL);
    expectprogram(last, 99, "");
    forgetkept(reader);
    EXPECT_FALSE(keepscharacters(reader));
    std::fclose(reader);
}

}  // namespace
