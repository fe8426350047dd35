// The version, build, internals and timing reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "buildfacts.h"
#include "core/globals.h"
#include "core/structures.h"
#include "core/tokens.h"
#include "report/VERSION.h"
#include "report/system.h"

namespace {

// Takes ownership of the text: the characters are copied first, since std::free ends the life of
// the buffer. The argument must therefore come from malloc and must not be null, a literal or a
// static buffer.
std::string taken(char* text) {
    std::string copy = text;
    std::free(text);
    return copy;
}

TEST(Version, Banner) {
    EXPECT_EQ(taken(version()), std::string("\n\n-- Quenth 0.6 version n0.1 [build 2733]  --\n\n") +
                                    QUENTH_NOTICE + "\n\n");
}

TEST(Version, BuildLineCarriesTheBuildFacts) {
    const std::string line = taken(system_architecture());
    EXPECT_EQ(line, std::string(QUENTH_BUILD_SYSTEM) + " at " + QUENTH_BUILD_DATE + " " + QUENTH_BUILD_TIME +
                        " with\n " + QUENTH_COMPILE_LINE);
    // The equality above uses the same macros on both sides, so it would hold even for an empty
    // compile line. These searches look at the content itself.
    EXPECT_NE(line.find("++"), std::string::npos) << "the compiler command line: " << line;
    EXPECT_NE(line.find("-std=c++20"), std::string::npos) << line;
}

TEST(Internals, Report) {
    testing::internal::CaptureStdout();
    internals();
    const std::string report = testing::internal::GetCapturedStdout();
    // The records' own sizes: only the union of them fills the 40-byte cell.
    auto size = [](const char* record, size_t bytes) {
        // Builds one report line, so size("ascii", 8) would give a tab, a space, "ascii: 8" and a
        // newline.
        return std::string("\t ") + record + ": " + std::to_string(bytes) + "\n";
    };
    // Entries using sizeof follow the compiled structs, while literal sizes such as 40 and 64 pin
    // the layout and must be edited here if it changes. The two greatest values are 2^30 - 1 and
    // 2^53 - 1.
    const std::string expected =
        "Structure sizes:\n\n" + size("data element (common size)", 40) + size("ascii", sizeof(ascii)) +
        size("unicode", sizeof(unicode)) + size("integer", sizeof(integr)) + size("real", sizeof(real)) +
        size("complex", sizeof(complex)) + size("quaternion", 40) + size("octonion", 64) +
        size("file", 40) + size("continuation", 40) + size("subarray", sizeof(subarray)) +
        size("filler", sizeof(filler)) +
        "\nIndividual element sizes (precisions):\n\n"
        "\t character: 1\n\t integer: 4\n\t real: 8\n\t complex: 16\n\t quaternion: 32\n"
        "\t octonion: 64\n\n"
        "Computer internal integer sizes:\n\n"
        "\t unsigned char: 1\n\t unsigned short int: 2\n\t unsigned int: 4\n"
        "\t unsigned long int: 8\n"
        "\n(All sizes are in bytes.)\n\n"
        "Computer implementation precision data:\n\n"
        "\tGreatest INTEGER value = 1073741823\n\n"
        "\tGreatest integer REAL value = 9007199254740991\n"
        "\tREAL value precision = 1e-15\n"
        "\t\tprecision in decimal numbers = 15.59 digits\n\n\n";
    EXPECT_EQ(report, expected);
}

// writetime measures up to tval as it stands while -p is on, which lets the
// test choose the elapsed time.
struct Writetime : ::testing::Test {
    // Read when the fixture is constructed, before a test body can call report, so TearDown puts
    // back the setting from before the test.
    unsigned char saved = performance;
    void TearDown() override { performance = saved; }

    std::string report(double elapsed, int rank, int token) {
        performance = 1;
        // Near 1.7e9 neighbouring doubles lie about 0.24 microseconds apart, so tval - prevtime
        // gives back elapsed only to that step, still fine enough for the 7 microsecond case.
        prevtime = 1.7e9;
        tval = prevtime + elapsed;
        testing::internal::CaptureStdout();
        writetime(rank, token);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(Writetime, Lines) {
    struct Case {
        double elapsed;
        int rank;
        int token;
        const char* line;
    };
    // Minutes and seconds come first, so 2500.000123 seconds is 41 minutes 40 seconds, then 000mS
    // and 123uS. With token -1 the line ends there. Otherwise the rank's name follows, and of
    // these cases only OPERATOR also names the token.
    const Case cases[] = {
        {1.5, OPERATOR, -1, "\n--> \t\xe4t = 00.01 500mS 000uS\n"},
        {0.000007, OPERATOR, -1, "\n--> \t\xe4t = 00.00 000mS 007uS\n"},
        {2500.000123, OPERATOR, -1, "\n--> \t\xe4t = 41.40 000mS 123uS\n"},   // beyond 2^31 microseconds
        {0.25, OPERATOR, ADD, "\n--> \t\xe4t = 00.00 250mS 000uS\n\nOPERATOR:  ADD"},
        {0.25, SCALAR, ADD, "\n--> \t\xe4t = 00.00 250mS 000uS\n\nSCALAR:  "},
        {0.25, -10, 0, "\n--> \t\xe4t = 00.00 250mS 000uS\n\nEND:  "},
        {-3.0, OPERATOR, -1, "\n--> \t\xe4t = 00.00 000mS 000uS\n"},        // a clock set back
    };
    for (const Case& c : cases) EXPECT_EQ(report(c.elapsed, c.rank, c.token), c.line) << c.elapsed;
}

TEST_F(Writetime, NextReportMeasuresFromNow) {
    report(1.0, OPERATOR, -1);
    // The next interval starts where this one ended. report left tval at exactly 1.7e9 + 1.0, so
    // the strictly greater value below shows that writetime stamped it anew.
    EXPECT_EQ(prevtime, tval);
    EXPECT_GT(tval, 1.7e9 + 1.0) << "the stamp is the wall clock's";
}

TEST(Ranks, NamesByRankPlusTen) {
    // Ranks can be negative, and the offset of 10 brings the lowest one used here, -10, to index
    // 0.
    EXPECT_STREQ(Ranks[0], "END");
    EXPECT_STREQ(Ranks[LOCAL_VARIABLE + 10], "LOCAL VARIABLE");
    EXPECT_STREQ(Ranks[OPERATOR + 10], "OPERATOR");
    EXPECT_STREQ(Ranks[INVALID + 10], "INVALID");
    EXPECT_STREQ(Ranks[SCALAR + 10], "SCALAR");
    EXPECT_STREQ(Ranks[ARRAY + 10], "ARRAY");
}

}  // namespace
