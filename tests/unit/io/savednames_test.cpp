// savednames_test.cpp: names of every byte, and RESULT's memo keys made from
// texts of every byte, saved by one interpreter and loaded by a fresh one:
// each comes back whole, and no byte of them runs as program text.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "child.h"

namespace {

// The codes of a name's bytes as a vector constant, for ENASCII.
std::string codes(std::initializer_list<int> bytes) {
    std::string text = "(";
    for (int byte : bytes) text += " " + std::to_string(byte);
    return text + " )";
}


// Three names for each byte (the byte alone, between two letters, and
// around the byte 3 that ended the quoted form of a name), each holding the
// byte's code, and a memo key for each.
TEST(SavedNames, NamesAndMemoKeysOfEveryByteLoadBackAndNoneRuns) {
    Folder folder;
    std::string saving = "MONADIC DISCARD nn ; @ff SET 1 @nn SET .\n";
    for (int byte = 1; byte <= 255; ++byte) {
        saving += std::to_string(byte) + " " + codes({byte}) + " ENASCII AT SET ";
        saving += std::to_string(byte) + " " + codes({120, byte, 121}) + " ENASCII AT SET ";
        saving += std::to_string(byte) + " " + codes({byte, 3, byte}) + " ENASCII AT SET ";
        saving += codes({120, byte, 121}) + " ENASCII ff RESULT DISCARD .\n";
    }
    // A key whose text, cut at its byte 3, would be a program that writes a file.
    saving += "(3) ENASCII ' ''hi'' ''made'' TEXTWRITE DISCARD ' CATENATE ff RESULT DISCARD .\n";
    saving += "'ws' SAVE .\n";
    Child saver({}, 0, folder.path);
    saver.write(saving);
    saver.finish();
    ASSERT_TRUE(saver.cleanexit()) << saver.err;
    ASSERT_EQ(saver.err, "");

    // A remembered result is 1; one run again gives 2.
    std::string loading = "'ws' LOAD 2 @nn SET 0 .\n";
    for (int byte = 1; byte <= 255; ++byte) {
        for (const std::string& name : {codes({byte}), codes({120, byte, 121}), codes({byte, 3, byte})})
            loading += name + " ENASCII GET " + std::to_string(byte) + " EXACTMATCH ADD ";
        loading += codes({120, byte, 121}) + " ENASCII ff RESULT 1 EXACTMATCH ADD .\n";
    }
    loading += "(3) ENASCII ' ''hi'' ''made'' TEXTWRITE DISCARD ' CATENATE ff RESULT 1 EXACTMATCH ADD .\n";
    Child loader({}, 0, folder.path);
    loader.write(loading);
    loader.finish();
    ASSERT_TRUE(loader.cleanexit()) << loader.err;
    EXPECT_EQ(loader.err, "");
    EXPECT_TRUE(loader.out.ends_with("\n " + std::to_string(4 * 255 + 1) + "\n"))
        << loader.out.substr(loader.out.size() > 300 ? loader.out.size() - 300 : 0);
    struct stat status;
    EXPECT_NE(stat((folder.path + "/made").c_str(), &status), 0);
}

}  // namespace
