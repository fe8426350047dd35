// references_test.cpp: the reference walks and the verbs on them (referencewalks.cpp,
// references.cpp).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/exception.h"
#include "storage/references.h"

namespace {

// Builders of the values the walks meet.
data* cells(uint32_t n) { return static_cast<data*>(getblock(n * sizeof(data))); }

data* shapeof(uint32_t length) {
    data* shape = cells(1);
    shape->Integer.type = INTEGER;
    shape->Integer.subtype = _NUMBER_;
    shape->Integer.number = static_cast<int32_t>(length);
    return shape;
}

pointer integervector(uint32_t n) {
    pointer value{};
    value.rank = 1;
    value.type_details = ISVECTOR | HASINTEGER;
    value.shape_pointer = shapeof(n);
    value.elements = n;
    value.data_pointer = cells(n);
    for (uint32_t i = 0; i < n; ++i) {
        value.data_pointer[i].Integer.type = INTEGER;
        value.data_pointer[i].Integer.number = static_cast<int32_t>(i);
    }
    return value;
}

// A nested-value block holding the descriptor inner (the reference passes to it).
pointer* enclose(pointer inner) {
    pointer* block = static_cast<pointer*>(getblock(sizeof(pointer)));
    *block = inner;
    return block;
}

// A vector of two SUBARRAY cells, each holding a vector of three integers.
pointer nestedvector() {
    pointer value{};
    value.rank = 1;
    value.type_details = ISVECTOR | STRUCTURED | ISSTRUCTURE;
    value.shape_pointer = shapeof(2);
    value.elements = 2;
    value.data_pointer = cells(2);
    for (int i = 0; i < 2; ++i) {
        value.data_pointer[i].Subarray.type = SUBARRAY;
        value.data_pointer[i].Subarray.pointer = enclose(integervector(3));
    }
    return value;
}

pointer* nestedat(const pointer& value, int i) {
    return static_cast<pointer*>(value.data_pointer[i].Subarray.pointer);
}

// A function value whose body holds a constant and a nested function.
// Cells of a code block: header copy, body..., FUNCTIONEND, END.
pointer function(pointer* body, uint32_t bodycells) {
    uint32_t k = bodycells + 1;  // body and FUNCTIONEND
    pointer header{};
    header.rank = FUNCTION;
    header.type_details = ISFUNCTION;
    header.shape_pointer = reinterpret_cast<data*>(stringdup("MONADIC"));
    header.element.function.arguments = 1;
    header.elements = k + 1;
    data* code = cells(k + 2);
    header.data_pointer = code;
    pointer* cell = reinterpret_cast<pointer*>(code);
    cell[0] = header;
    cell[0].elements = k;
    for (uint32_t i = 0; i < bodycells; ++i) cell[1 + i] = body[i];
    cell[k].rank = OPERATOR;
    cell[k].type_details = ISOPERATOR;
    cell[k].shape_pointer = reinterpret_cast<data*>(stringdup(";"));
    cell[k].element.operator_.verb = 231;
    return header;
}

bool debugcounts() { return liveblocks() >= 0; }

// Standard error of fn, read back from a temporary file.
template <typename Fn>
std::string capturestderr(Fn fn) {
    std::fflush(stderr);
    FILE* sink = std::tmpfile();
    int saved = dup(STDERR_FILENO);
    dup2(fileno(sink), STDERR_FILENO);
    fn();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text;
    std::rewind(sink);
    for (int c; (c = std::fgetc(sink)) != EOF;) text += static_cast<char>(c);
    std::fclose(sink);
    return text;
}

}  // namespace

TEST(Walks, ReferencepointAndDereferencepointOnAVector) {
    long before = liveblocks();
    pointer value = integervector(5);
    pointer copy = value;
    referencepoint(&copy);
    EXPECT_EQ(blockcount(value.shape_pointer), 2);
    EXPECT_EQ(blockcount(value.data_pointer), 2);
    dereferencepoint(&copy);
    EXPECT_EQ(blockcount(value.shape_pointer), 1);
    EXPECT_EQ(blockcount(value.data_pointer), 1);
    dereferencepoint(&value);
    EXPECT_EQ(value.shape_pointer, nullptr);
    EXPECT_EQ(value.data_pointer, nullptr);
    if (debugcounts()) {
        EXPECT_EQ(liveblocks(), before);
    }
    dereferencepoint(nullptr);
}

TEST(Walks, ADescriptorWithoutDataReleasesOnlyItsShape) {
    pointer empty{};
    empty.rank = 1;
    empty.type_details = ISVECTOR | ISEMPTY;
    empty.shape_pointer = shapeof(0);
    referencepoint(&empty);
    EXPECT_EQ(blockcount(empty.shape_pointer), 2);
    dereferencepoint(&empty);
    EXPECT_EQ(blockcount(empty.shape_pointer), 1);
    dereferencepoint(&empty);
    EXPECT_EQ(empty.shape_pointer, nullptr);
}

TEST(Walks, CopyingANestedValueAndDroppingTheCopyAreBothDeep) {
    long before = liveblocks();
    pointer value = nestedvector();
    pointer* inner = nestedat(value, 0);
    pointer copy = value;
    referencepoint(&copy);
    EXPECT_EQ(blockcount(value.shape_pointer), 2);
    EXPECT_EQ(blockcount(value.data_pointer), 2);
    EXPECT_EQ(blockcount(inner), 2);
    EXPECT_EQ(blockcount(inner->shape_pointer), 2);
    EXPECT_EQ(blockcount(inner->data_pointer), 2);
    dereferencepoint(&copy);
    EXPECT_EQ(blockcount(value.shape_pointer), 1);
    EXPECT_EQ(blockcount(value.data_pointer), 1);
    EXPECT_EQ(blockcount(inner), 1);
    EXPECT_EQ(blockcount(inner->shape_pointer), 1);
    EXPECT_EQ(blockcount(inner->data_pointer), 1);
    dereferencepoint(&value);
    if (debugcounts()) {
        EXPECT_EQ(liveblocks(), before);
    }
}

// The cells of a block kept for good are never visited by a release, and a
// copy takes no references inside it either: the nested values below keep
// their counts however often the value is copied and dropped.
TEST(Walks, ACopyOfAValueOnAPermanentBlockTakesNothingInsideIt) {
    pointer value = nestedvector();
    pointer* inner = nestedat(value, 0);
    makepermanent(value.data_pointer);
    for (int k = 0; k < 3; ++k) {
        pointer copy = value;
        referencepoint(&copy);
        EXPECT_EQ(blockcount(value.shape_pointer), 2);
        EXPECT_EQ(blockcount(inner), 1);
        EXPECT_EQ(blockcount(inner->data_pointer), 1);
        dereferencepoint(&copy);
        dereferencedataelems(value.data_pointer, value.elements);
        EXPECT_EQ(blockcount(value.shape_pointer), 1);
        EXPECT_EQ(blockcount(inner), 1);
        EXPECT_EQ(blockcount(inner->data_pointer), 1);
    }
    EXPECT_EQ(blockcount(value.data_pointer), -1);
    blockcount(value.data_pointer) = 1;  // given back as any value, for the leak check
    dereferencepoint(&value);
}

TEST(Walks, TheLastReleaseOfANestedValueFreesEverythingBelow) {
    long before = liveblocks();
    pointer value = nestedvector();
    dereferencepoint(&value);
    EXPECT_EQ(value.data_pointer, nullptr);
    if (debugcounts()) {
        EXPECT_EQ(liveblocks(), before);
    }
}

// A vector of n SUBARRAY cells that hold two nested values in turn, each
// cell a holder of its value as a copy would be.
pointer sharedboxes(uint32_t n) {
    pointer value = nestedvector();
    pointer* boxes[2] = {nestedat(value, 0), nestedat(value, 1)};
    value.shape_pointer->Integer.number = static_cast<int32_t>(n);
    value.elements = n;
    value.data_pointer = static_cast<data*>(resizeblock(value.data_pointer, n * sizeof(data)));
    for (uint32_t k = 2; k < n; ++k) {
        value.data_pointer[k] = value.data_pointer[k % 2];
        holdblock(boxes[k % 2]);
        referencepoint(boxes[k % 2]);
    }
    return value;
}

// The counts of every block of a sharedboxes value.
std::vector<int32_t> counts(const pointer& value) {
    std::vector<int32_t> found{blockcount(value.shape_pointer), blockcount(value.data_pointer)};
    for (int i = 0; i < 2; ++i) {
        pointer* box = nestedat(value, i);
        found.insert(found.end(), {blockcount(box), blockcount(box->shape_pointer), blockcount(box->data_pointer)});
    }
    return found;
}

TEST(Walks, ManyCopiesAtOnceCountAsManyCopiesOneByOne) {
    const long before = liveblocks();
    for (uint32_t n : {2u, 5u, 40u}) {  // blocks with fewer cells than the table has slots, and more
        SCOPED_TRACE(n);
        pointer value = sharedboxes(n);
        const std::vector<int32_t> start = counts(value);
        pointer copy = value;
        for (int k = 0; k < 7; ++k) referencepoint(&copy);
        const std::vector<int32_t> onebyone = counts(value);
        for (int k = 0; k < 7; ++k) dereferencepoint(&copy);
        EXPECT_EQ(counts(value), start);
        referencepoint(&copy, 7);
        EXPECT_EQ(counts(value), onebyone);
        dereferencepoint(&copy, 7);
        EXPECT_EQ(counts(value), start);
        // All the holders at once, the last among them: everything is freed.
        referencepoint(&copy, 3);
        dereferencepoint(&copy, 4);
        if (debugcounts()) {
            EXPECT_EQ(liveblocks(), before);
        }
    }
}

// A vector of n SUBARRAY cells that cycle through k boxes of three integers,
// each cell a holder of its box.
pointer cycledboxes(uint32_t n, uint32_t k) {
    pointer value{};
    value.rank = 1;
    value.type_details = ISVECTOR | STRUCTURED | ISSTRUCTURE;
    value.shape_pointer = shapeof(n);
    value.elements = n;
    value.data_pointer = cells(n);
    for (uint32_t i = 0; i < n; ++i) {
        value.data_pointer[i].Subarray.type = SUBARRAY;
        if (i < k) {
            value.data_pointer[i].Subarray.pointer = enclose(integervector(3));
        } else {
            value.data_pointer[i] = value.data_pointer[i % k];
            pointer* box = nestedat(value, static_cast<int>(i % k));
            holdblock(box);
            referencepoint(box);
        }
    }
    return value;
}

// The counts of the first k boxes of a cycledboxes value.
std::vector<int32_t> boxcounts(const pointer& value, uint32_t k) {
    std::vector<int32_t> found;
    for (uint32_t i = 0; i < k; ++i) {
        pointer* box = nestedat(value, static_cast<int>(i));
        found.insert(found.end(), {blockcount(box), blockcount(box->shape_pointer), blockcount(box->data_pointer)});
    }
    return found;
}

// A block's nested values are gathered in a table that stays in place for a
// few values, moves to the heap for more, and past its largest size sends
// values on early; a value held by one cell goes on at once. Every way gives
// a copy exactly the counts that copies one by one take.
TEST(Walks, BlocksOfManyNestedValuesCountExactlyAsOneByOne) {
    const long before = liveblocks();
    for (uint32_t k : {3u, 31u, 40u, 5000u}) {
        for (uint32_t n : {k, 3 * k + 1}) {  // each value in one cell; in three or four
            SCOPED_TRACE(testing::Message() << k << " values in " << n << " cells");
            pointer value = cycledboxes(n, k);
            const std::vector<int32_t> start = boxcounts(value, k);
            pointer copy = value;
            for (int t = 0; t < 5; ++t) referencepoint(&copy);
            const std::vector<int32_t> onebyone = boxcounts(value, k);
            EXPECT_EQ(onebyone[0], 6 * start[0]);
            for (int t = 0; t < 5; ++t) dereferencepoint(&copy);
            EXPECT_EQ(boxcounts(value, k), start);
            referencepoint(&copy, 5);
            EXPECT_EQ(boxcounts(value, k), onebyone);
            dereferencepoint(&copy, 6);
            if (debugcounts()) {
                EXPECT_EQ(liveblocks(), before);
            }
        }
    }
}

TEST(Walks, AnEnclosedScalarIsWalkedAtBothEnds) {
    long before = liveblocks();
    pointer scalar{};
    scalar.rank = SCALAR;
    scalar.type_details = ISSCALAR | STRUCTURED | ISSTRUCTURE;
    scalar.elements = 1;
    scalar.data_pointer = cells(1);
    scalar.data_pointer->Subarray.type = SUBARRAY;
    pointer* inner = enclose(integervector(2));
    scalar.data_pointer->Subarray.pointer = inner;
    pointer copy = scalar;
    referencepoint(&copy);
    EXPECT_EQ(blockcount(inner), 2);
    EXPECT_EQ(blockcount(inner->data_pointer), 2);
    dereferencepoint(&copy);
    EXPECT_EQ(blockcount(inner), 1);
    EXPECT_EQ(blockcount(inner->data_pointer), 1);
    dereferencepoint(&scalar);
    if (debugcounts()) {
        EXPECT_EQ(liveblocks(), before);
    }
}

TEST(Walks, NamesAndOctonionsGoWithTheirCells) {
    long before = liveblocks();
    pointer value{};
    value.rank = 1;
    value.type_details = ISVECTOR | HASOCTONION | HASINTEGER | COMPLEXED;
    value.shape_pointer = shapeof(3);
    value.elements = 3;
    value.data_pointer = cells(3);
    data* cell = value.data_pointer;
    cell[0].Integer.type = INTEGER;
    cell[0].Integer.subdetail = NAMED;
    cell[0].Integer.name_pointer = stringdup("#IO");
    cell[1].Subarray.type = OCTONION;
    cell[1].Subarray.pointer = getblock(sizeof(octonion));
    cell[2].Subarray.type = OCTONION;
    cell[2].Subarray.subdetail = NAMED;
    cell[2].Subarray.pointer = getblock(sizeof(octonion));
    cell[2].Subarray.name_pointer = stringdup("e");
    char* shared = cell[0].Integer.name_pointer;  // a non-NAMED cell does not own its name
    holdblock(shared);
    dereferencedata(&value);  // the block is unshared: emptied in place, kept
    EXPECT_NE(value.data_pointer, nullptr);
    EXPECT_EQ(cell[0].Integer.name_pointer, shared);
    EXPECT_EQ(blockcount(shared), 1);
    EXPECT_EQ(cell[1].Subarray.pointer, nullptr);
    EXPECT_EQ(cell[2].Subarray.pointer, nullptr);
    releaseblock(shared);
    // The emptied cells keep their bytes: the block goes without another walk.
    releaseblock(value.data_pointer);
    releaseblock(value.shape_pointer);
    if (debugcounts()) {
        EXPECT_EQ(liveblocks(), before);
    }
}

// The last release trusts a plain mark only where the descriptor's kinds
// agree: octonion cells under a stray mark are still given back.
TEST(Walks, ThePlainMarkIsNotTrustedAgainstTheKinds) {
    long before = liveblocks();
    pointer value{};
    value.rank = 1;
    value.type_details = ISVECTOR | HASOCTONION;
    value.shape_pointer = shapeof(2);
    value.elements = 2;
    value.data_pointer = cells(2);
    for (int k = 0; k < 2; ++k) {
        value.data_pointer[k].Subarray.type = OCTONION;
        value.data_pointer[k].Subarray.pointer = getblock(sizeof(octonion));
    }
    markplain(value.data_pointer);
    EXPECT_FALSE(cellsownnothing(&value));
    dereferencepoint(&value);
    if (debugcounts()) {
        EXPECT_EQ(liveblocks(), before);
    }
}

TEST(Walks, DereferencedataOnASharedBlockDropsThatHoldersShare) {
    pointer value = nestedvector();
    pointer copy = value;
    referencepoint(&copy);
    dereferencedata(&copy);
    releaseblock(copy.shape_pointer);
    EXPECT_EQ(blockcount(value.data_pointer), 1);
    EXPECT_EQ(blockcount(nestedat(value, 0)), 1);
    EXPECT_EQ(blockcount(nestedat(value, 0)->data_pointer), 1);
    dereferencepoint(&value);
}

// A release walks a chain of nested values in a loop: as deep as the depth
// field allows, on either side, it needs no more C stack than one level.
TEST(Walks, TheDeepestNestingAllowedIsWalkedWithoutRecursion) {
    long before = liveblocks();
    pointer value = integervector(2);
    for (int depth = 1; depth < 32767; ++depth) {
        pointer* holder = enclose(value);
        value = pointer{};
        value.rank = 1;
        value.type_details = ISVECTOR | STRUCTURED | ISSTRUCTURE | HASINTEGER | COMPLEXED;
        value.shape_pointer = shapeof(2);
        value.elements = 2;
        value.element.depth = static_cast<int16_t>(holder->element.depth + 1);
        value.data_pointer = cells(2);
        // The deep side alternates, with a small nested sibling beside it.
        data* deep = value.data_pointer + (depth & 1);
        data* small = value.data_pointer + 1 - (depth & 1);
        deep->Subarray.type = SUBARRAY;
        deep->Subarray.pointer = holder;
        small->Subarray.type = SUBARRAY;
        small->Subarray.pointer = enclose(integervector(1));
    }
    pointer copy = value;
    referencepoint(&copy);
    dereferencepoint(&copy);
    EXPECT_EQ(blockcount(value.data_pointer), 1);
    dereferencepoint(&value);
    if (debugcounts()) {
        EXPECT_EQ(liveblocks(), before);
    }
}

TEST(Walks, ReleasingAHandleClosesTheStream) {
    long before = liveblocks();
    char path[] = "/tmp/quenth_handle_XXXXXX";
    int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    FILE* stream = std::fopen(path, "r");
    ASSERT_NE(stream, nullptr);
    int fd = fileno(stream);

    pointer value{};
    value.rank = SCALAR;
    value.type_details = ISSCALAR | HASFILE;
    value.elements = 1;
    value.data_pointer = cells(1);
    a_file& file = value.data_pointer->File;
    file.type = HANDLE;
    file.subtype = _BINARY_;
    file.subdetail = NAMED;
    file.pointer = stream;
    file.name_pointer = stringdup(path);
    file.substructure = static_cast<pointer*>(getblock(sizeof(pointer)));
    *file.substructure = integervector(2);
    dereferencedataelems(value.data_pointer, 1);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(file.pointer, nullptr);
    EXPECT_EQ(file.name_pointer, nullptr);
    EXPECT_EQ(file.substructure, nullptr);
    releaseblock(value.data_pointer);
    unlink(path);
    if (debugcounts()) {
        EXPECT_EQ(liveblocks(), before);
    }
}

TEST(Walks, AnUnknownCellIsError991) {
    long before = liveblocks();
    data* block = cells(2);
    block[0].Integer.type = INTEGER;
    block[1].head.type = APV;
    std::string err = capturestderr([&] {
        try {
            referencedataelems(block, 2);
            ADD_FAILURE() << "no jump";
        } catch (const ErrorJump& jump) {
            EXPECT_EQ(jump.value, -1);
        }
        EXPECT_THROW(dereferencedataelems(block, 2), ErrorJump);
        block[1].head.type = 0;
        EXPECT_THROW(referencedataelems(block, 2), ErrorJump);
    });
    const std::string report = "\n991 - an impossible case occured -- something is not as it should be.\n\n";
    EXPECT_EQ(err, report + report + report);  // no current cell: no instruction dump
    releaseblock(block);
    if (debugcounts()) {
        EXPECT_EQ(liveblocks(), before);
    }
}

// A copy of a function takes one count on its text and one on its code, the
// counts that dropping the copy gives back: two would keep both for good.
TEST(Functions, ReferencepointOnAFunctionTakesWhatDroppingTheCopyGivesBack) {
    pointer fun = function(nullptr, 0);
    pointer copy = fun;
    referencepoint(&copy);
    EXPECT_EQ(blockcount(fun.shape_pointer), 2);
    EXPECT_EQ(blockcount(fun.data_pointer), 2);
    dereferencepoint(&copy);
    EXPECT_EQ(blockcount(fun.shape_pointer), 1);
    EXPECT_EQ(blockcount(fun.data_pointer), 1);
    dereferencepoint(&fun);
}

TEST(Functions, ReleasingAFunctionWalksItsBody) {
    long before = liveblocks();
    pointer body[2]{};
    body[0] = nestedvector();           // a constant of the body
    pointer inner[1] = {integervector(4)};
    body[1] = function(inner, 1);       // a definition nested in the body
    pointer fun = function(body, 2);
    dereferencepoint(&fun);
    EXPECT_EQ(fun.data_pointer, nullptr);
    EXPECT_EQ(fun.shape_pointer, nullptr);
    if (debugcounts()) {
        EXPECT_EQ(liveblocks(), before);
    }
}

TEST(Functions, ASharedFunctionIsReleasedShallowly) {
    pointer body[1] = {integervector(3)};
    pointer fun = function(body, 1);
    holdblock(fun.data_pointer);
    holdblock(fun.shape_pointer);
    dereferencefun(&fun);
    ASSERT_NE(fun.data_pointer, nullptr);
    EXPECT_EQ(blockcount(fun.data_pointer), 1);
    pointer* constant = reinterpret_cast<pointer*>(fun.data_pointer) + 1;
    EXPECT_EQ(blockcount(constant->data_pointer), 1);
    dereferencefun(&fun);
}

TEST(Functions, ReleasingAProgramAreaLeavesAPushedConstantAlive) {
    long before = liveblocks();
    pointer area[4]{};
    area[0] = integervector(3);
    area[1] = nestedvector();
    area[2].rank = OPERATOR;
    area[2].type_details = ISOPERATOR;
    area[2].shape_pointer = reinterpret_cast<data*>(stringdup("ADD"));  // the cell's own text
    pointer pushed[2] = {area[0], area[1]};
    referencepoint(&pushed[0]);         // the machine pushes both constants
    referencepoint(&pushed[1]);
    dereferencefun(area);
    EXPECT_EQ(blockcount(pushed[0].data_pointer), 1);
    EXPECT_EQ(blockcount(pushed[1].data_pointer), 1);
    EXPECT_EQ(blockcount(nestedat(pushed[1], 0)), 1);  // the push was deep, and so was the program's release
    EXPECT_EQ(blockcount(nestedat(pushed[1], 0)->data_pointer), 1);
    dereferencepoint(&pushed[0]);
    dereferencepoint(&pushed[1]);
    if (debugcounts()) {
        EXPECT_EQ(liveblocks(), before);
    }
}

TEST(Functions, CopyfunCopiesEveryCellWithItsReferences) {
    long before = liveblocks();
    pointer body[1] = {integervector(3)};
    pointer fun = function(body, 1);
    pointer* original = reinterpret_cast<pointer*>(fun.data_pointer);
    original[3].shape_pointer = static_cast<data*>(getblock(16));  // a text cache in the END cell
    data* copy = copyfun(&fun);
    pointer* cell = reinterpret_cast<pointer*>(copy);
    EXPECT_EQ(blockcount(copy), 1);
    EXPECT_EQ(cell[0].rank, FUNCTION);
    EXPECT_EQ(cell[0].data_pointer, copy);  // the header copy names its own block
    EXPECT_EQ(cell[1].data_pointer, body[0].data_pointer);
    EXPECT_EQ(blockcount(body[0].data_pointer), 2);
    EXPECT_EQ(cell[2].rank, OPERATOR);
    EXPECT_EQ(blockcount(cell[2].shape_pointer), 2);
    EXPECT_EQ(cell[3].type_details, 0u);  // the END cell is copied too, without the cache
    EXPECT_EQ(cell[3].shape_pointer, nullptr);
    // The header copy holds nothing: the original's blocks keep their counts.
    EXPECT_EQ(blockcount(fun.data_pointer), 1);
    EXPECT_EQ(blockcount(fun.shape_pointer), 1);
    pointer holder = fun;  // the copy's holder, as OPERATOR makes it
    holder.data_pointer = copy;
    holdblock(holder.shape_pointer);
    dereferencefun(&holder);
    EXPECT_EQ(holder.data_pointer, nullptr);
    EXPECT_EQ(blockcount(body[0].data_pointer), 1);
    dereferencepoint(&fun);  // and the original with its cache
    if (debugcounts()) {
        EXPECT_EQ(liveblocks(), before);
    }
}

TEST(Strings, StringdupAndStringcat) {
    struct { const char* a; const char* b; const char* joined; } rows[] = {
        {"ab", "cd", "abcd"},
        {"ab", "", "ab"},
        {"", "cd", "cd"},
        {"", "", ""},
    };
    for (const auto& row : rows) {
        char* joined = stringcat(row.a, row.b);
        EXPECT_STREQ(joined, row.joined);
        EXPECT_EQ(blockcount(joined), 1);
        releaseblock(joined);
    }
    char* copy = stringdup("name");
    EXPECT_STREQ(copy, "name");
    EXPECT_EQ(blockcount(copy), 1);
    releaseblock(copy);
}
