// main.cpp: the entry point of the unit tests, GoogleTest's own but for one
// form of filter.
//
// The filter folder:NAME (--gtest_filter=folder:dyadic) chooses the tests whose
// source file lies in tests/unit/NAME/, the tests of one folder of src/. The
// build lists each folder's tests through it, so that CTest gives every test
// the label of its folder (ctest -L dyadic) by where the test is written,
// whatever its suite is called. Any other filter is GoogleTest's.
#include <string>

#include <gtest/gtest.h>

namespace {

// GoogleTest's filter for every test written in tests/unit/<folder>/; one that
// matches nothing when there is none.
std::string testsoffolder(const std::string& folder) {
    const std::string directory = "tests/unit/" + folder + "/";
    std::string names;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (std::string(test.file()).find(directory) == std::string::npos) continue;
            if (!names.empty()) names += ':';
            names += std::string(suite.name()) + "." + test.name();
        }
    }
    return names.empty() ? "-*" : names;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::string filter = GTEST_FLAG_GET(filter);
    const std::string byfolder = "folder:";
    if (filter.rfind(byfolder, 0) == 0) GTEST_FLAG_SET(filter, testsoffolder(filter.substr(byfolder.size())));
    return RUN_ALL_TESTS();
}
