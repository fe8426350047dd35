// Interrupts sent to the interpreter as a whole: one ends an open or a read
// that waits or never ends, and one that comes between programs ends none.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "child.h"
#include "timing.h"

namespace {

// Interrupts the child, once a second, until it reports the interrupt: one
// that comes while it still reads the program is ignored, as it should be.
bool interruptuntilreported(Child& child) {
    for (Deadline deadline(120); !deadline.passed();) {
        child.signal(SIGINT);
        if (child.waitwithin("** User interrupt. **", 1000)) return true;
    }
    return false;
}

TEST(Interrupts, EndAnOpenOrAReadThatWaitsOrNeverEnds) {
    Folder folder;
    ASSERT_EQ(mkfifo((folder.path + "/ff").c_str(), 0600), 0);
    const struct {
        const char* program;
        std::vector<std::string> arguments;
    } cases[] = {
        {"'ff' TEXTREAD .", {}},           // each waits in the open for a writer
        {"'ff' READ .", {}},
        {"'ff' LOAD .", {}},
        {"'/dev/zero' READ .", {"-u"}},    // a program of blanks without end
        {"'/dev/zero' TEXTREAD .", {"-u"}},
    };
    for (const auto& c : cases) {
        Child child(c.arguments, 0, folder.path);
        // The interpreter is up, its handlers installed, and the program ended
        // (an empty stack is shown without a safe point after the output).
        child.write("CLEAR .\n");
        ASSERT_TRUE(child.waitfor("\n-\n")) << c.program;
        child.write(std::string(c.program) + "\n");
        EXPECT_TRUE(interruptuntilreported(child)) << c.program;
        child.write("3 4 ADD .\n");
        child.finish();
        EXPECT_TRUE(child.cleanexit()) << c.program;
        EXPECT_EQ(child.out.substr(child.out.size() < 4 ? 0 : child.out.size() - 4), "\n 7\n") << c.program;
    }
}

// The value a program shows is displayed before its compiled cells are
// released; a large nested constant takes long to release, and an interrupt
// sent when the display appears comes while the program is over, or at worst
// in the display's last moments. Either way the next program runs whole.
TEST(Interrupts, OneThatComesAfterAProgramEndedEndsNoOther) {
    std::string constant = "(";
    for (int i = 0; i < 300000; ++i) constant += "(1) ";
    constant += ")";
    Child child;
    for (int k = 1; k <= 3; ++k) {
        const std::string shown = "\n " + std::to_string(100 + k);
        child.write(constant + " DISCARD " + std::to_string(100 + k) + " .\n");
        ASSERT_TRUE(child.waitfor(shown, 60)) << child.out;
        child.signal(SIGINT);
    }
    child.write("5 6 ADD .\n");
    child.finish();
    EXPECT_TRUE(child.cleanexit());
    EXPECT_EQ(child.out.substr(child.out.size() < 4 ? 0 : child.out.size() - 5), "\n 11\n");
}

// An interrupt that ends a WRITE leaves the file as it was: never a text cut
// off part way, and no temporary file beside it. The program writes for a
// second or so, and interrupts follow each other closely until one is
// reported or the program has ended; one may also come between two writes,
// after one is whole.
TEST(Interrupts, OneThatEndsAWriteLeavesTheOldFile) {
    Folder folder;
    const std::string old = " ( 1 2 3 )\n";
    const std::string whole = " 2999999 3000000 )\n";
    int reported = 0;
    for (int round = 0; round < 5; ++round) {
        folder.write("f", old);
        Child child({}, 0, folder.path);
        child.write("3000000 INTERVAL @v SET CLEAR .\n");
        ASSERT_TRUE(child.waitfor("\n-\n"));
        child.write("v 'f' WRITE 'f' WRITE 'f' WRITE CLEAR .\n");
        for (Deadline deadline(120); !deadline.passed();) {
            child.signal(SIGINT);
            if (child.waitwithin("** User interrupt. **", 5)) {
                ++reported;
                break;
            }
            if (child.out.find("\n-\n") != child.out.rfind("\n-\n")) break;  // the program ran to its end
        }
        child.write("3 4 ADD .\n");
        child.finish();
        EXPECT_TRUE(child.cleanexit());
        std::ifstream in(folder.path + "/f", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(text == old ||
                    (text.size() > whole.size() && text.compare(text.size() - whole.size(), whole.size(), whole) == 0))
            << text.size() << " bytes";
        FILE* listing = popen(("ls -A '" + folder.path + "'").c_str(), "r");
        ASSERT_TRUE(listing);
        char name[256];
        std::string names;
        while (std::fgets(name, sizeof name, listing)) names += name;
        pclose(listing);
        EXPECT_EQ(names, "f\n");
    }
    EXPECT_GT(reported, 0);
}

}  // namespace
