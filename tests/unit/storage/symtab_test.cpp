// Symbol tables, scopes, forgetting and the system variables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/structures.h"
#include "storage/references.h"
#include "storage/symtab.h"

namespace {

// A bucket head with no name, or the empty name, is an empty node.
bool emptybucket(const symbols& head) { return head.name == nullptr || head.name[0] == '\0'; }

// Tables and cells made by the tests stay reachable for the leak checker, as
// the interpreter's own tables stay reachable from its globals.
// The list is never destroyed, so that it still holds them when the leak
// checker looks, after the static destructors.
std::vector<void*>& kept = *new std::vector<void*>;

// Returns its argument, so that a call can wrap the expression that makes the block. The list
// holds bare addresses and frees nothing, and adding a block twice does no harm. What hangs from a
// kept head, such as its nodes and names, is reachable through it.
template <typename T>
T* keep(T* block) {
    kept.push_back(block);
    return block;
}

// Gives a counted copy with a count of its own, never the literal itself, because the tables take
// the string over when they enter a new name. For a name already there, hashtab and meaning leave
// the string to the caller, who must release it, while bintab releases it.
char* name(const char* text) { return stringdup(text); }

// The result is an array of bucket heads, indexed by hashbucket; newbin gives a single head whose
// tree hangs from its right link.
symbols* newhash() { return keep(makehashtab()); }
symbols* newbin() { return keep(makebintab()); }

// True for a cell as a new symbol has it: rank ADDRESS and the other fields checked here zero or
// null. A null cell gives false, so that a test expecting an undefined cell fails instead of
// crashing.
bool undefined(const pointer* cell) {
    return cell && cell->rank == ADDRESS && cell->type_details == 0 && !cell->data_pointer &&
           !cell->shape_pointer && cell->elements == 0;
}

// A scalar INTEGER with a counted data block, as an assignment leaves it.
pointer integerscalar(int32_t value) {
    pointer scalar{};
    scalar.rank = SCALAR;
    scalar.type_details = ISSCALAR | HASINTEGER;
    scalar.elements = 1;
    // The block's one count passes with the returned scalar to the cell it is assigned to, so that
    // forgetting the symbol can give the block back.
    scalar.data_pointer = static_cast<data*>(getblock(sizeof(data)));
    scalar.data_pointer->Integer.type = INTEGER;
    scalar.data_pointer->Integer.number = value;
    return scalar;
}

// ---------------------------------------------------------------------------
// Key order

TEST(Strcomp, OrdersBySignedBytesWithPrefixesFirst) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // As signed bytes, \xe9 is -23 and 'a' is 97, hence the order; unsigned, 233 would come after.
    // Likewise \xff is -1 and \x80 is -128. The end of a string must count as lower than any byte:
    // compared as a plain 0, it would sort "ab" after "ab\xe9".
    const Case cases[] = {
        {"abc", "abc", 0},
        {"abc", "abd", -1},
        {"b", "abc", 1},
        {"ab", "abc", -1},          // a prefix sorts first
        {"ab", "ab\xe9", -1},       // also before a high byte
        {"\xe9", "a", -1},          // bytes from 0x80 up sort before letters
        {"\xff", "\x80", 1},
        {"", "a", -1},
        {"", "\x80", -1},           // the empty root stays the smallest key
        {"Z", "a", -1},
    };
    for (const Case& c : cases) {
        int order = strcomp(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since just the sign of strcomp is relied on, not its
        // size.
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << '"' << c.a << "\" vs \"" << c.b << '"';
        // Swapping the arguments must flip the sign, or a search could go left where the insertion
        // went right.
        int reverse = strcomp(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
    }
}

// The result is a truth value, the reverse of the C library's strcmp, where 0 means equal.
TEST(Stringcmp, OneWhenEqual) {
    EXPECT_EQ(stringcmp("x", "x"), 1);
    EXPECT_EQ(stringcmp("", ""), 1);
    EXPECT_EQ(stringcmp("x", "xy"), 0);
    EXPECT_EQ(stringcmp("xy", "x"), 0);
    EXPECT_EQ(stringcmp("\xe9", "\xe8"), 0);
}

// ---------------------------------------------------------------------------
// AVL tables

// Checks the AVL invariants below node; returns the height and appends the
// keys in order.
int checktree(const symbols* node, std::vector<std::string>& keys, int& bad) {
    // An absent subtree has height 0 and a leaf height 1, so a node whose one child is a leaf on
    // the right must store balance 1 - 0 = 1.
    if (!node) return 0;
    int left = checktree(node->left, keys, bad);
    // Appended between the two recursive calls, so the keys come out sorted exactly when the tree
    // is ordered.
    keys.emplace_back(node->name);
    int right = checktree(node->right, keys, bad);
    // The range is tested besides the difference, because a stored 2 over heights that really
    // differ by 2 would agree with itself. Errors are counted in bad, since gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    if (node->balance != right - left || node->balance < -1 || node->balance > 1) ++bad;
    return 1 + (left > right ? left : right);
}

// Takes the head made by makebintab, which is not itself a node of the tree, and the number of
// distinct non-empty names entered. A failed ASSERT here leaves this function alone; the calling
// test goes on.
void expectvalidtree(const symbols* head, size_t inserted) {
    ASSERT_EQ(head->type, 4);
    std::vector<std::string> keys;
    int bad = 0;
    int height = checktree(head->right, keys, bad);
    EXPECT_EQ(bad, 0) << "nodes whose balance is wrong or out of range";
    // The extra key is the empty-named root. This must stop the function on a mismatch, since
    // keys.front() on an empty list would be undefined.
    ASSERT_EQ(keys.size(), inserted + 1);
    EXPECT_EQ(keys.front(), "") << "the empty-named root stays the smallest key";
    // The comparison is strict, so a key entered twice fails as well as one out of order.
    for (size_t i = 1; i < keys.size(); ++i)
        EXPECT_LT(strcomp(keys[i - 1].c_str(), keys[i].c_str()), 0) << keys[i - 1] << " / " << keys[i];
    // An AVL tree of n nodes is at most 1.44 log2(n + 2) high.
    int bound = 1;
    // The loop makes bound one more than the whole part of log2. For 1000 names there are 1001
    // keys, n starts at 1003 and is halved nine times, bound becomes 10 and the limit 10 * 3 / 2 +
    // 1 = 16, just above 1.44 * 9.97 = 14.4. A tree that had become a list would be 1001 high.
    for (size_t n = keys.size() + 2; n > 1; n /= 2) ++bound;
    EXPECT_LE(height, bound * 3 / 2 + 1);
}

// Sorted input would turn an unbalanced tree into a list, so both directions are tried besides a
// mixed order and keys with high bytes. The symbols returned at insertion are looked up again at
// the end: a rotation has to relink nodes, not move names between them, because callers keep
// pointers to symbols.
TEST(Bintab, StaysBalancedAndOrderedInEveryInsertionOrder) {
    const int count = 1000;
    std::vector<std::string> increasing;
    for (int i = 0; i < count; ++i) {
        char text[16];
        // Padding to five digits makes byte order agree with number order; without it "n10" would
        // sort before "n9" and the list would not be increasing.
        std::snprintf(text, sizeof text, "n%05d", i);
        increasing.emplace_back(text);
    }
    std::vector<std::string> decreasing(increasing.rbegin(), increasing.rend());
    std::vector<std::string> scrambled = increasing;
    // A fixed seed gives the same order in every run, so a failure can be repeated. The arithmetic
    // is unsigned and wraps modulo 2^32 by definition.
    uint32_t seed = 12345;
    for (size_t i = scrambled.size() - 1; i > 0; --i) {
        seed = seed * 1103515245u + 12345u;
        // A Fisher-Yates shuffle from the end: element i changes places with one of 0 to i, itself
        // included. The low eight bits of the seed are dropped because they repeat with short
        // periods in a generator of this kind.
        std::swap(scrambled[i], scrambled[(seed >> 8) % (i + 1)]);
    }
    std::vector<std::string> highbytes;
    // The first byte runs from 40 to 239, so the keys are distinct and cross from positive to
    // negative signed bytes at i = 88. The second runs from 255 down to 56 and is never 0, which
    // would cut the key short in c_str().
    for (int i = 0; i < 200; ++i) highbytes.push_back(std::string(1, char(i + 40)) + char(255 - i));

    for (const auto* order : {&increasing, &decreasing, &scrambled, &highbytes}) {
        symbols* head = newbin();
        std::vector<symbols*> made;
        for (const std::string& key : *order) {
            symbols* symbol = bintab(head, name(key.c_str()));
            ASSERT_NE(symbol, nullptr);
            EXPECT_EQ(symbol->type, 12);
            EXPECT_TRUE(undefined(symbol->address));
            made.push_back(symbol);
        }
        expectvalidtree(head, order->size());
        for (size_t i = 0; i < order->size(); ++i) EXPECT_EQ(checkbin(head, (*order)[i].c_str()), made[i]);
        // The search must run off the tree and give null, not the last node it passed.
        EXPECT_EQ(checkbin(head, "absent"), nullptr);
    }
}

TEST(Bintab, SingleAndDoubleRotations) {
    symbols* head = newbin();
    // "" < "m": the root tips right; "f" falls between it and its tipped child.
    bintab(head, name("m"));
    EXPECT_EQ(head->right->balance, 1);
    // The root would reach balance 2 while its right child "m" leans left, so a single rotation
    // would not level them. "f" is lifted over both and takes "" on its left and "m" on its right.
    bintab(head, name("f"));
    ASSERT_STREQ(head->right->name, "f") << "double rotation";
    EXPECT_STREQ(head->right->left->name, "");
    EXPECT_STREQ(head->right->right->name, "m");
    EXPECT_EQ(head->right->balance, 0);
    expectvalidtree(head, 2);

    bintab(head, name("t"));
    // With "t" below "m" and "z" below "t", "m" would have balance 2 and lean the same way as its
    // child. One rotation puts "t" above "m" and "z", and the top node "f" stays where it is.
    bintab(head, name("z"));
    EXPECT_STREQ(head->right->right->name, "t") << "single rotation below the top";
    expectvalidtree(head, 4);
}

TEST(Bintab, ExistingNameReleasesTheSecondString) {
    symbols* head = newbin();
    symbols* first = bintab(head, name("alpha"));
    char* again = name("alpha");
    // This raises the count from 1 to 2, and the release in bintab brings it back to 1. Without
    // the extra hold the block would be gone, and blockcount would read freed memory.
    holdblock(again);  // so that the release can be seen
    EXPECT_EQ(bintab(head, again), first);
    EXPECT_EQ(blockcount(again), 1);
    EXPECT_NE(first->name, again);
    releaseblock(again);
}

// ---------------------------------------------------------------------------
// Hash tables

TEST(Hash, BucketsOfTheFixedPermutation) {
    struct Case {
        const char* text;
        uint32_t bucket;
    };
    // A bucket number is a high byte times 256 plus a low byte, so it lies between 0 and 65535;
    // "a" gives 240 * 256 + 211 = 61651. The values are fixed here so that a change to the hash
    // shows up.
    const Case cases[] = {
        {"a", 240 * 256 + 211},     // one byte: rand8[c], rand8[c + 1]
        {"\xe9", 21 * 256 + 170},
        {"\xff", 196 * 256 + 131},  // c + 1 wraps to 0
        {"ab", 143 * 256 + 238},
        {"#IO", 81 * 256 + 107},
        {"Quenth_variable", 61980},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hashbucket(c.text), c.bucket) << c.text;
        // Once a machine has set up its system variables, #IO is bound to
        // its fixed symbol rather than to a bucket.
        if (c.text[0] == '#') continue;
        // Each name gets a table of its own, so that its bucket is certain to be empty and the
        // head itself is taken.
        symbols* table = newhash();
        EXPECT_EQ(hashtab(table, name(c.text)), &table[c.bucket]) << "the first name takes the bucket head";
    }
}

TEST(Hash, SameNameTwiceIsOneSymbolAndTheSecondStringStaysTheCallers) {
    symbols* table = newhash();
    symbols* symbol = hashtab(table, name("x"));
    EXPECT_EQ(symbol->type, 0);
    EXPECT_TRUE(undefined(symbol->address));
    ASSERT_NE(symbol->right, nullptr);
    EXPECT_STREQ(symbol->right->name, "") << "the chain ends in an empty node";
    char* again = name("x");
    EXPECT_EQ(hashtab(table, again), symbol);
    // Count 1 shows that hashtab neither kept nor released the second string, unlike bintab, so
    // the test has to release it.
    EXPECT_EQ(blockcount(again), 1);
    EXPECT_NE(symbol->name, again);
    releaseblock(again);
    EXPECT_EQ(checkhash(table, "x"), symbol);
    EXPECT_EQ(checkhash(table, "y"), nullptr);
}

// Names that all fall into one bucket.
std::vector<std::string> collisions(size_t count) {
    std::vector<std::string> found;
    const uint32_t bucket = hashbucket("v0");
    // The loop has no limit except finding enough names. "v0" matches its own bucket at once and
    // is the first result; the others come in increasing number. The longest text, "v" and ten
    // digits, fits in the 16 bytes.
    for (uint32_t i = 0; found.size() < count; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "v%u", i);
        if (hashbucket(text) == bucket) found.emplace_back(text);
    }
    return found;
}

// gtest builds the fixture anew for each test, so each has its own table and chain. Entry i of
// names, symbol and cell belongs to the same name. The cells are recorded apart from the symbols
// because a forget may move a symbol to another node, while its value cell stays where it was.
struct Chain : ::testing::Test {
    symbols* table = newhash();
    std::vector<std::string> names = collisions(6);
    std::vector<symbols*> symbol;
    std::vector<pointer*> cell;

    void SetUp() override {
        for (const std::string& text : names) {
            symbol.push_back(hashtab(table, name(text.c_str())));
            cell.push_back(symbol.back()->address);
        }
    }
};

TEST_F(Chain, ManyNamesInOneBucket) {
    EXPECT_EQ(symbol[0], &table[hashbucket(names[0].c_str())]);
    const symbols* node = symbol[0];
    // Follows the right links in step with the list of names, so that after the loop node is the
    // empty node ending the chain.
    for (size_t i = 0; i < names.size(); ++i, node = node->right) {
        EXPECT_EQ(node, symbol[i]) << "the chain keeps the order of insertion";
        EXPECT_EQ(checkhash(table, names[i].c_str()), symbol[i]);
        char* again = name(names[i].c_str());
        EXPECT_EQ(hashtab(table, again), symbol[i]);
        releaseblock(again);
    }
    EXPECT_STREQ(node->name, "");
    EXPECT_EQ(node->right, nullptr);
}

TEST_F(Chain, ForgettingKeepsTheOthersAndStartsAfresh) {
    // The hold also keeps the address from being used again. Were the cell freed by the forget,
    // the new symbol's cell could land in the same place, and the later check that the two differ
    // would mean nothing.
    holdblock(cell[2]);     // held, as by a compiled cell
    forgethash(symbol[2]);  // in the middle
    // The head is an element of the table's array and cannot be unlinked like a later node, so
    // this is a separate case from the middle of the chain.
    forgethash(symbol[0]);  // the bucket head
    EXPECT_EQ(checkhash(table, names[0].c_str()), nullptr);
    EXPECT_EQ(checkhash(table, names[2].c_str()), nullptr);
    for (size_t i : {1, 3, 4, 5}) {
        symbols* found = checkhash(table, names[i].c_str());
        ASSERT_NE(found, nullptr) << names[i];
        EXPECT_EQ(found->address, cell[i]) << "a moved symbol keeps its value cell";
    }
    symbols* again = hashtab(table, name(names[2].c_str()));
    EXPECT_TRUE(undefined(again->address));
    EXPECT_NE(again->address, cell[2]);
    EXPECT_EQ(checkhash(table, names[2].c_str()), again);
    EXPECT_EQ(checkhash(table, names[5].c_str())->address, cell[5]);
    releaseblock(cell[2]);
}

TEST_F(Chain, ForgettingTheLastLeavesAnEmptyEnd) {
    // Counts down from 5 to 0; the test comes before the decrement, as i is unsigned. Each symbol
    // is looked up afresh instead of taken from the fixture, since earlier forgets may have moved
    // it.
    for (size_t i = names.size(); i-- > 0;) forgethash(checkhash(table, names[i].c_str()));
    const symbols* head = &table[hashbucket(names[0].c_str())];
    EXPECT_STREQ(head->name, "");
    for (const std::string& text : names) EXPECT_EQ(checkhash(table, text.c_str()), nullptr);
    // A name that was not first before now takes the bucket head, so the emptied head can be used
    // again.
    EXPECT_EQ(hashtab(table, name(names[3].c_str())), head);
}

// A compiled name cell holds a count on the value cell: after the forget that
// cell is still valid memory, reads as undefined, and goes with the last hold.
TEST(Forget, ACompiledCellStillReadsTheValueCell) {
    symbols* table = newhash();
    symbols* symbol = hashtab(table, name("x"));
    *symbol->address = integerscalar(42);
    static pointer namecell;  // as the compiler writes it, bound to the symbol
    // A static is initialized once in a process, so it is cleared here for the case that the test
    // is repeated in the same run.
    namecell = pointer{};
    namecell.rank = VARIABLE;
    namecell.type_details = ISVARIABLE | ISOPERATOR;
    namecell.Named_Union.ConText = table;
    namecell.data_pointer = reinterpret_cast<data*>(symbol->address);
    // The value cell now has two holders, the symbol and namecell; the forget gives up the
    // symbol's count only.
    holdblock(namecell.data_pointer);

    long live = liveblocks();
    forgethash(symbol);
    // The count is negative in builds that do not count blocks, and then there is nothing to
    // compare.
    if (live >= 0) {
        // The value cell is not among the three, because namecell still holds it. Nor is the
        // symbol, which is the bucket head and part of the table.
        EXPECT_EQ(liveblocks(), live - 3) << "the value's data block, the name and the chain's end node go";
    }
    ASSERT_EQ(checkhash(table, "x"), nullptr);
    const auto* bound = reinterpret_cast<const pointer*>(namecell.data_pointer);
    EXPECT_TRUE(undefined(bound)) << "a later use reports that x has no value";

    symbols* fresh = hashtab(table, name("x"));
    EXPECT_TRUE(undefined(fresh->address));
    // The old cell is still held, so its address cannot have been reused: the new x really has
    // another cell, and namecell is not bound to it.
    EXPECT_NE(fresh->address, bound);
    EXPECT_TRUE(undefined(bound));
    // Read again, because entering x anew has made blocks since the first reading.
    live = liveblocks();
    releaseblock(namecell.data_pointer);
    if (live >= 0) {
        EXPECT_EQ(liveblocks(), live - 1) << "the cell's hold was the last";
    }
}

TEST(Forget, AvlSymbolsAreNeverForgotten) {
    symbols* head = newbin();
    for (const char* text : {"k", "c", "r", "a", "e"}) bintab(head, name(text));
    symbols* c = checkbin(head, "c");
    *c->address = integerscalar(7);
    // Tree nodes have type 12. Both calls must leave the node, its name and its value alone, which
    // the checks below confirm by the same symbol, the value 7 and a valid tree of five names.
    forgethash(c);  // as FORGET does for a node that is not of type 4
    forgetbin(c);
    EXPECT_EQ(checkbin(head, "c"), c);
    EXPECT_EQ(c->address->data_pointer->Integer.number, 7);
    expectvalidtree(head, 5);
}

// An empty name marks a free bucket, so "" cannot be entered like other names. hashtab and bintab
// both answer with one shared symbol that lies outside the tables.
TEST(EmptyName, IsOneSymbolWithARealValueCell) {
    symbols* table = newhash();
    symbols* head = newbin();
    char* empty = name("");
    symbols* symbol = hashtab(table, empty);
    releaseblock(empty);     // found, as it were: the string stays the caller's
    ASSERT_NE(symbol, nullptr);
    ASSERT_NE(symbol->address, nullptr);
    EXPECT_EQ(bintab(head, name("")), symbol);
    EXPECT_EQ(checkhash(table, ""), symbol);
    // The root of the tree does have the empty name, but the lookup must not hand it out as a
    // symbol.
    EXPECT_EQ(checkbin(head, ""), nullptr);
    EXPECT_TRUE(emptybucket(table[hashbucket("")])) << "no bucket is touched";
    EXPECT_EQ(table[hashbucket("")].right, nullptr);
    forgethash(symbol);
    EXPECT_EQ(hashtab(table, empty = name("")), symbol);
    releaseblock(empty);
    EXPECT_NE(symbol->address, nullptr);
    expectvalidtree(head, 0);
}

// ---------------------------------------------------------------------------
// System variables

// The row lives as long as the process, as context 0's does: the fixed
// symbols stay bound to it after the test. It lies between two guard cells
// that nothing may write.
struct GuardedRow {
    pointer before;
    pointer row[NUMOFQUADS];
    pointer after;
};

GuardedRow& systemrow() {
    static GuardedRow area = [] {
        GuardedRow made;
        std::memset(&made, 0x5A, sizeof made);
        // The guards keep the 0x5A bytes while the row is zeroed, so that a slot the setup leaves
        // alone reads as rank 0.
        for (pointer& slot : made.row) slot = pointer{};
        return made;
    }();
    // Done once, at the first call, and on the static area instead of inside the lambda: the fixed
    // symbols keep the addresses of the cells, which must therefore already be in their final
    // place.
    static bool setup = (setupsystemvariables(area.row), true);
    (void)setup;
    return area;
}

struct SystemVariables : ::testing::Test {
    GuardedRow& area = systemrow();
    symbols* table = newhash();

    bool guardsintact() const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&area);
        // One index covers both guards: byte i from the front lies in before, and byte i from the
        // back lies in after.
        for (size_t i = 0; i < sizeof(pointer); ++i)
            if (bytes[i] != 0x5A || bytes[sizeof area - 1 - i] != 0x5A) return false;
        return true;
    }
};

TEST_F(SystemVariables, CellsAsSetUp) {
    const pointer& io = area.row[QUADIO];
    EXPECT_EQ(io.rank, SCALAR);
    EXPECT_EQ(io.type_details, uint32_t(ISSCALAR | HASINTEGER));
    EXPECT_EQ(io.elements, 1u);
    EXPECT_EQ(io.shape_pointer, nullptr);
    ASSERT_NE(io.data_pointer, nullptr);
    EXPECT_EQ(io.data_pointer->Integer.type, INTEGER);
    EXPECT_EQ(io.data_pointer->Integer.subtype, _NUMBER_);
    EXPECT_EQ(io.data_pointer->Integer.subdetail, NAMED);
    EXPECT_EQ(io.data_pointer->Integer.number, 1);
    EXPECT_STREQ(io.data_pointer->Integer.name_pointer, "#IO");
    EXPECT_EQ(blockcount(io.data_pointer->Integer.name_pointer), 2) << "the cell's and the symbol's";

    const pointer& ct = area.row[QUADCT];
    EXPECT_EQ(ct.type_details, uint32_t(ISSCALAR | HASREAL));
    EXPECT_EQ(ct.data_pointer->Real.type, REAL);
    EXPECT_EQ(ct.data_pointer->Real.subtype, _LOGICAL_);
    EXPECT_EQ(ct.data_pointer->Real.subdetail, NAMED);
    EXPECT_EQ(ct.data_pointer->Real.number, 1e-15);
    EXPECT_STREQ(ct.data_pointer->Real.name_pointer, "#CT");

    for (uint32_t slot : {0u, 3u, 4u, 7u}) EXPECT_EQ(area.row[slot].rank, 0) << slot;
    EXPECT_TRUE(guardsintact());
}

TEST_F(SystemVariables, FixedNamesBindTheCellsAndLeaveTheTable) {
    for (uint32_t slot : {uint32_t(QUADIO), uint32_t(QUADCT)}) {
        const char* text = slot == QUADIO ? "#IO" : "#CT";
        pointer* cell = &area.row[slot];
        int32_t before = blockcount(cell->data_pointer);
        char* first = fixedsyms[slot].name;
        char* given = name(text);
        symbols* symbol = hashtab(table, given);
        EXPECT_EQ(symbol, &fixedsyms[slot]);
        EXPECT_EQ(symbol->address, cell);
        // Both sides are char pointers, so this compares addresses: an equal text in another block
        // would fail.
        EXPECT_EQ(symbol->name, first) << "the name bound at start-up stays";
        EXPECT_EQ(blockcount(given), 1) << "the given string stays the caller's";
        releaseblock(given);
        EXPECT_EQ(blockcount(cell->data_pointer), before) << "the value is not held by the lookup";
        EXPECT_EQ(checkhash(table, text), nullptr) << "checkhash does not know the fixed names";
        EXPECT_TRUE(emptybucket(table[hashbucket(text)])) << "the table is not touched";
    }
    // The cells are permanent blocks: what an address pushed and dropped does
    // to its target changes nothing.
    pointer* io = &area.row[QUADIO];
    EXPECT_EQ(blockcount(io), -1);
    for (int i = 0; i < 3; ++i) holdblock(io);
    // Five releases against three holds would take two off an ordinary count; the permanent mark
    // -1 must not move in either direction.
    for (int i = 0; i < 5; ++i) releaseblock(io);
    ASSERT_EQ(io, &area.row[QUADIO]);
    EXPECT_EQ(blockcount(io), -1);
    EXPECT_EQ(io->data_pointer->Integer.number, 1);
    EXPECT_TRUE(guardsintact());
}

TEST_F(SystemVariables, OtherSpellingsAreOrdinaryNames) {
    for (const char* text : {"#io", "#IOX", "#I", "IO", "#CTO"}) {
        symbols* symbol = hashtab(table, name(text));
        // Only the exact spelling is special: other case, a longer or shorter name, or a missing #
        // must give a symbol outside the array of fixed ones.
        EXPECT_FALSE(symbol >= fixedsyms && symbol < fixedsyms + 8) << text;
        EXPECT_EQ(checkhash(table, text), symbol);
    }
}

TEST_F(SystemVariables, ThroughTheScopesAndNeverForgotten) {
    symtabs* chain = keep(makemeaning(table));
    symtabs* scoped = pushtable(chain, newbin());
    char* given = name("#IO");
    // The search starts at the pushed scope, yet the fixed symbol is found; checkmeaning, which
    // only looks, does not report it.
    symbols* io = meaning(scoped, given);
    releaseblock(given);
    EXPECT_EQ(io, &fixedsyms[QUADIO]);
    EXPECT_EQ(checkmeaning(scoped, "#IO"), nullptr);
    forgethash(io);
    EXPECT_STREQ(io->name, "#IO");
    EXPECT_EQ(io->address, &area.row[QUADIO]);
    EXPECT_EQ(area.row[QUADIO].type_details, uint32_t(ISSCALAR | HASINTEGER));
    EXPECT_EQ(area.row[QUADIO].data_pointer->Integer.number, 1);
    EXPECT_EQ(poptable(scoped), chain);
}

// ---------------------------------------------------------------------------
// Scopes

TEST(Scopes, PermanentPair) {
    symbols* table = newhash();
    symtabs* global = keep(makemeaning(table));
    ASSERT_NE(global->previous_table, nullptr);
    symtabs* basic = global->previous_table;
    EXPECT_EQ(global->symbol_table, table);
    EXPECT_EQ(basic->symbol_table, table);
    EXPECT_EQ(global->basic_table, table);
    EXPECT_EQ(basic->basic_table, table);
    EXPECT_EQ(global->refcounter, -1);
    EXPECT_EQ(basic->refcounter, -1);
    EXPECT_EQ(basic->previous_table, nullptr);
    EXPECT_EQ(basic, global + 1) << "the pair shares one block";

    EXPECT_EQ(pushtable(global, table), global) << "the basic table on top is counted, not pushed";
    EXPECT_EQ(global->refcounter, -1);
    EXPECT_EQ(poptable(global), global);
    EXPECT_EQ(poptable(global), global);
    // The push left the counter at -1 and the pops lowered it, so it moves away from zero and
    // extra pops cannot remove the permanent record.
    EXPECT_LT(global->refcounter, -1);
}

TEST(Scopes, PushAndPopCountUses) {
    symbols* table = newhash();
    symtabs* global = keep(makemeaning(table));
    symbols* a = newbin();
    symbols* b = newbin();

    symtabs* once = pushtable(global, a);
    EXPECT_NE(once, global);
    EXPECT_EQ(once->refcounter, 1);
    EXPECT_EQ(once->previous_table, global);
    EXPECT_EQ(once->basic_table, table);
    // Pushing the table that is already on top makes no new record but raises the count to 2, so
    // two pops are needed to remove it.
    EXPECT_EQ(pushtable(once, a), once);
    EXPECT_EQ(once->refcounter, 2);
    EXPECT_EQ(poptable(once), once) << "one use is left";
    long live = liveblocks();
    EXPECT_EQ(poptable(once), global) << "the last use removes the record";
    if (live >= 0) {
        EXPECT_EQ(liveblocks(), live - 1) << "and frees it";
    }

    symtabs* first = pushtable(global, a);
    symtabs* second = pushtable(first, b);
    symtabs* third = pushtable(second, a);
    EXPECT_NE(third, first) << "a is not on top when it is pushed again";
    EXPECT_EQ(third->previous_table, second);
    EXPECT_EQ(second->previous_table, first);
    // Each pop works on the record the previous one returned, since a record popped for the last
    // time is freed.
    EXPECT_EQ(poptable(poptable(poptable(third))), global);
}

struct Nested : ::testing::Test {
    symbols* global = newhash();
    symbols* outer = newbin();
    symbols* inner = newbin();
    symtabs* chain = nullptr;

    void SetUp() override {
        // The scopes are searched as inner, outer, then global. x is in outer and global, y in
        // global alone, z in inner alone, and the tests use w as a name found nowhere.
        chain = pushtable(pushtable(keep(makemeaning(global)), outer), inner);
        keep(chain);
        keep(chain->previous_table);
        hashtab(global, name("x"));
        hashtab(global, name("y"));
        bintab(outer, name("x"));
        bintab(inner, name("z"));
    }
};

TEST_F(Nested, LookupThroughTwoScopes) {
    EXPECT_EQ(checkmeaning(chain, "x"), checkbin(outer, "x")) << "the pushed table hides the global one";
    EXPECT_EQ(checkmeaning(chain, "y"), checkhash(global, "y"));
    EXPECT_EQ(checkmeaning(chain, "z"), checkbin(inner, "z"));
    EXPECT_EQ(checkmeaning(chain, "w"), nullptr);

    // Receives the table where the search ended: the one holding the name, or the stop table if it
    // was not found. The stop table itself is still searched, as x with outer as the stop shows.
    symbols* place = nullptr;
    EXPECT_EQ(getsymandtab(chain, "x", &place, global), checkbin(outer, "x"));
    EXPECT_EQ(place, outer);
    EXPECT_EQ(getsymandtab(chain, "w", &place, global), nullptr);
    EXPECT_EQ(place, global) << "the search ends at the stop table";

    EXPECT_EQ(checksym_until(chain, "y", outer), nullptr) << "nothing below the stop table";
    EXPECT_EQ(checksym_until(chain, "x", outer), checkbin(outer, "x"));
    EXPECT_EQ(getsymandtab(chain, "y", &place, outer), nullptr);
    EXPECT_EQ(place, outer);
}

TEST_F(Nested, MeaningCreatesInTheGlobalTable) {
    symbols* made = meaning(chain, name("fresh"));
    EXPECT_EQ(checkhash(global, "fresh"), made);
    EXPECT_EQ(checkbin(inner, "fresh"), nullptr);
    EXPECT_EQ(checkbin(outer, "fresh"), nullptr);
    EXPECT_TRUE(undefined(made->address));
    // One name is found in the hash table and the other in a tree. In both cases meaning leaves
    // the string alone, although bintab would release it.
    for (const char* text : {"fresh", "z"}) {
        char* found = name(text);
        EXPECT_EQ(meaning(chain, found), checkmeaning(chain, text));
        EXPECT_EQ(blockcount(found), 1) << "a found name stays the caller's";
        releaseblock(found);
    }
    EXPECT_EQ(checkmeaning(chain, "fresh"), made);

    // With the basic table pushed on top, names are created there as well.
    symtabs* basic = pushtable(chain, chain->basic_table);
    // The basic table is already at the bottom of the chain, but inner is on top, so a new record
    // is pushed instead of a count raised.
    EXPECT_NE(basic, chain);
    symbols* other = meaning(basic, name("other"));
    EXPECT_EQ(checkhash(global, "other"), other);
    EXPECT_EQ(poptable(basic), chain);
}

TEST(Wipes, ReleaseNothing) {
    symbols* table = newhash();
    symbols* head = newbin();
    symbols* x = hashtab(table, name("x"));
    symbols* y = bintab(head, name("y"));
    *x->address = integerscalar(3);
    // After either wipe the names must still lead to the same symbols, and x must still hold its
    // value 3.
    hashwipe(table);
    binwipe(head);
    EXPECT_EQ(checkhash(table, "x"), x);
    EXPECT_EQ(x->address->data_pointer->Integer.number, 3);
    EXPECT_EQ(checkbin(head, "y"), y);
}

}  // namespace
