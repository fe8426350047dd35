// structures.h: the shared records of Quenth.
//
// Every value, every stack entry, every instruction cell and every variable's
// value slot is one 40-byte descriptor, `pointer`. The elements of a value live
// in a counted data block of 40-byte element cells, `data`, one cell per element,
// each carrying its own type. A descriptor and an element cell have the same
// size, so that a code block is a data block whose cells are descriptors.
//
//   pointer (40 bytes)
//   +0  rank            int32    >= 0: axes of a value; < 0: kind of a code cell (ranks)
//   +4  type_details    uint32   typedetails flags; 0 (END) marks an end cell
//   +8  shape_pointer   data*    rank >= 1: rank INTEGER cells, cell 0 varies fastest;
//                                name, address, operator, label and function cells:
//                                a counted NUL-terminated string (name or source text)
//   +16 element         union    depth | adverb (name kind) | function{arguments,locals}
//                                | operator{verb,adverb}
//   +20 elements        uint32   element count; FUNCTION: cells of its code before END;
//                                name cell: length of the name
//   +24 Named_Union     union    Processor_Domain[2] | ConTinue | ConText
//   +32 data_pointer    data*    value: counted block of `elements` cells (none when empty);
//                                FUNCTION: counted code block; name or address cell: the
//                                value slot of the bound symbol (not counted by the cell)
//
//   data (40 bytes): common head, then the payload of the member
//   +0  type            uint32   types
//   +4  subtype         uint16   one subtype value
//   +6  subdetail       uint16   subdetail flags
//   +8  payload         character | number | pointer (SUBARRAY, OCTONION, HANDLE) ...
//   +24 name_pointer    char*    counted name of a NAMED cell (slot shared by every member
//                                that has one; a quaternion fills the cell and has none)
//   +32                 HANDLE: substructure; quaternion: k
#ifndef QUENTH_CORE_STRUCTURES_H
#define QUENTH_CORE_STRUCTURES_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The INTEGER bound. INTEGER values lie within plus or minus MAXLONG (2^30 - 1);
// a larger literal or result becomes REAL.
#define MAXLONG 1073741823

struct symbols;
struct symtabs;
union data;

// The number records, all of 64-bit reals.
struct complex_number {
    double real;
    double imaginary;
};

struct quaternion_number {
    double real, i, j, k;
};

struct octonion {
    double real, i, j, k, l, m, n, o;
};

// The union `element`: four views of the same 32 bits.
union element_union {
    int16_t depth;              // nesting depth of a value
    uint16_t adverb;            // name kind of ADDRESS and VARIABLE cells (SGIG ... SLIL)
    struct {
        int16_t arguments;      // declared arguments, -1 for a neadic function
        uint16_t locals;        // declared local variables
    } function;
    struct {
        uint16_t verb;          // the instruction token
        uint16_t adverb;        // modifier token or operand function of a combined cell
    } operator_;
};

struct continuation;

// The union `Named_Union`: three views of the same 64 bits.
union named_union {
    uint32_t Processor_Domain[2];   // an element range; written, never read
    continuation* ConTinue;         // hung on a copied body's header cell by YIELD
    symbols* ConText;               // name cells: table of the last binding; FUNCTIONEND
                                    // and FUNCTION: the function's scope table, counted
};

struct pointer {
    int32_t rank;
    uint32_t type_details;
    data* shape_pointer;
    element_union element;
    uint32_t elements;
    named_union Named_Union;
    data* data_pointer;
};

// A whole descriptor stored as one element cell: `depth` as one 32-bit word and
// untyped addresses.
struct pointerstruct {
    int32_t rank;
    uint32_t type_details;
    void* shape_pointer;
    union {
        uint32_t depth;
        struct {
            int16_t arguments;
            uint16_t locals;
        } function;
        struct {
            uint16_t verb;
            uint16_t adverb;
        } operator_;
    } element;
    uint32_t elements;
    named_union Named_Union;
    void* data_pointer;
};

// The element cells. Every member but `Function` begins with the common head;
// `name_pointer` stands at offset 24 in every member that has one.
#define QUENTH_CELL_HEAD \
    uint32_t type;       \
    uint16_t subtype;    \
    uint16_t subdetail

struct ascii {
    QUENTH_CELL_HEAD;
    unsigned char character;
    char* name_pointer_pad[1];  // keeps name_pointer at +24
    char* name_pointer;
};

struct unicode {
    QUENTH_CELL_HEAD;
    uint16_t character;
    char* name_pointer_pad[1];
    char* name_pointer;
};

struct integr {
    QUENTH_CELL_HEAD;
    int32_t number;
    char* name_pointer_pad[1];
    char* name_pointer;
};

struct real {
    QUENTH_CELL_HEAD;
    double number;
    char* name_pointer_pad[1];
    char* name_pointer;
};

struct binaryreal {
    QUENTH_CELL_HEAD;
    // The two words of the same 64-bit real, in the machine's byte order
    // (little-endian here: the low word comes first).
    uint32_t numberl;           // low word
    uint32_t numberh;           // high word
    char* name_pointer_pad[1];
    char* name_pointer;
};

struct complex {
    QUENTH_CELL_HEAD;
    complex_number number;
    char* name_pointer;
};

struct quaternion {
    QUENTH_CELL_HEAD;
    quaternion_number number;   // fills the cell: a quaternion has no name
};

// SUBARRAY: `pointer` addresses a counted block holding one descriptor (the
// nested value). OCTONION cells use the same member: `pointer` then addresses
// a counted block holding one `octonion`.
struct subarray {
    QUENTH_CELL_HEAD;
    void* pointer;
    char* name_pointer_pad[1];
    char* name_pointer;
};

struct a_file {
    QUENTH_CELL_HEAD;
    FILE* pointer;              // the open stream
    char* scanformat;           // counted string; never set
    char* name_pointer;         // counted file name
    ::pointer* substructure;    // counted block holding one descriptor
};

struct continuation {
    QUENTH_CELL_HEAD;
    pointer* stack;
    pointer* pc;
    uint32_t sppoint, pcpoint, subframepoint, framepoint;
};

struct filler {
    QUENTH_CELL_HEAD;
    unsigned char datum[8];
    char* name_pointer_pad[1];
    char* name_pointer;
};

union data {
    struct {
        QUENTH_CELL_HEAD;
    } head;
    ascii Ascii;
    unicode Unicode;
    integr Integer;
    real Real;
    binaryreal BinaryReal;
    complex Complex;
    quaternion Quaternion;
    subarray Subarray;
    a_file File;
    continuation Continuation;
    filler Filler;
    pointerstruct Function;
};

#undef QUENTH_CELL_HEAD

static_assert(sizeof(pointer) == 40, "a descriptor is 40 bytes");
static_assert(sizeof(data) == 40, "an element cell is 40 bytes");
static_assert(sizeof(pointerstruct) == sizeof(pointer), "a descriptor fits one cell");
static_assert(offsetof(pointer, shape_pointer) == 8 && offsetof(pointer, element) == 16 &&
              offsetof(pointer, elements) == 20 && offsetof(pointer, Named_Union) == 24 &&
              offsetof(pointer, data_pointer) == 32);
static_assert(offsetof(pointerstruct, data_pointer) == offsetof(pointer, data_pointer));
static_assert(offsetof(ascii, name_pointer) == 24 && offsetof(integr, name_pointer) == 24 &&
              offsetof(real, name_pointer) == 24 && offsetof(complex, name_pointer) == 24 &&
              offsetof(subarray, name_pointer) == 24 && offsetof(a_file, name_pointer) == 24 &&
              offsetof(unicode, name_pointer) == 24 && offsetof(binaryreal, name_pointer) == 24,
              "name_pointer is one slot shared by every member that has it");
static_assert(sizeof(quaternion) == 40 && sizeof(continuation) == 40 && sizeof(a_file) == 40);

// The symbol record (one node of an AVL table or of a hash bucket chain).
struct symbols {
    int16_t balance;            // AVL balance -1, 0, +1 (0 in hash tables)
    uint16_t type;              // 4: AVL head and initial root; 12: AVL symbol; 0: hash
    symbols* left;
    symbols* right;             // in a hash table: the next node of the bucket chain
    char* name;                 // counted; the empty string marks an empty node
    pointer* address;           // the value cell: a counted one-cell block
};

// One scope record of a chain.
struct symtabs {
    symbols* symbol_table;      // AVL head (type 4) or a hash table's first bucket
    int32_t refcounter;         // consecutive pushes of the same table; -1 when permanent
    symtabs* previous_table;    // the scope below, none for the basic scope
    symbols* basic_table;       // the context's global table
};

// The element type in a cell's `type`.
enum types : uint32_t {
    SUBARRAY = 1,
    ASCII = 2,
    UNI_CODE = 3,
    INTEGER = 4,
    REAL = 5,
    COMPLEX = 6,
    QUATERNION = 7,
    OCTONION = 8,
    APV = 9,
    SYMTAB = 10,
    HANDLE = 11,
    GEOPOSITION = 12,
    EPHEMERIS = 13,
};

// The flags of a descriptor's `type_details`.
enum typedetails : uint32_t {
    END = 0,
    ISVARIABLE = 0x1,
    ISLOCAL = 0x2,
    ISADDRESS = 0x4,
    ISFUNCTION = 0x8,
    ISOPERATOR = 0x10,
    INOUT = 0x20,
    ISSET = 0x20,
    COMPLEXED = 0x40,
    STRUCTURED = 0x80,
    HASASCII = 0x100,
    HASUNICODE = 0x200,
    HASINTEGER = 0x400,
    HASREAL = 0x800,
    HASCOMPLEX = 0x1000,
    HASQUATERNION = 0x2000,
    HASOCTONION = 0x4000,
    HASFUNCTION = 0x8000,
    ISSCALAR = 0x10000,
    ISONEELEMENT = 0x20000,
    ISVECTOR = 0x40000,
    ISARRAY = 0x80000,
    ISSTRUCTURE = 0x100000,
    ISEMPTY = 0x200000,
    HASFILE = 0x400000,
    ISPROBABLE = 0x800000,
    SAMERANK = 0x1000000,
    LEFTSCALAR = 0x2000000,
    RIGHTSCALAR = 0x4000000,
    CONDITIONAL = 0x10000000,
    YES = 0x20000000,
    NO = 0,
    GLOBAL = 0x40000000,
    GLOBALCHANGE = 0x80000000,
};

// The masks of the enumeration `not`.
enum not_masks : uint32_t {
    NE = 0xFFFFFFFF,
    HAS = 0x407F00,         // HASASCII ... HASOCTONION and HASFILE
    IS = 0x3F0000,          // ISSCALAR ... ISEMPTY
    NOTNAMED = 0xFFFF3FFF,  // as a 16-bit subdetail mask: 0x3FFF clears NAMED and FIXED
    PROPAG = 0xFFFF3EFF,    // as a 16-bit subdetail mask: 0x3EFF clears NAMED, FIXED and _r_
};

// The element-kind flag of a cell type: STRUCTURED for a nested element,
// HASASCII ... HASOCTONION for the character and number types, HASFILE for a
// file handle, 0 for the rest. (`kindbit(type) & HAS` leaves out STRUCTURED.)
inline constexpr uint32_t kindbit(uint32_t type) {
    return type >= SUBARRAY && type <= OCTONION ? 1u << (type + 6) : type == HANDLE ? uint32_t(HASFILE) : 0u;
}
static_assert(kindbit(SUBARRAY) == STRUCTURED && kindbit(ASCII) == HASASCII && kindbit(UNI_CODE) == HASUNICODE &&
              kindbit(INTEGER) == HASINTEGER && kindbit(OCTONION) == HASOCTONION && kindbit(HANDLE) == HASFILE &&
              kindbit(SYMTAB) == 0);

// One value per cell, the cell's `subtype`.
enum subtype : uint16_t {
    _GENERIC_ = 0,
    _BOOLEAN_ = 1,
    _LOGICAL_ = 2,
    _BINARY_ = 4,
    _NUMBER_ = 8,
    _CARTESIAN_ = 16,
    _POLAR_ = 32,
    _DATE_ = 64,
    _JULIANDATE_ = 128,
    _OPERATION_ = 256,
    _UNCERTAIN_ = 32768,
};

// Flags per cell, the cell's `subdetail`.
enum subdetail : uint16_t {
    MUTABLE = 0,
    _PROBABLE_ = 1,
    _DEG_ = 32,
    _r_ = 256,
    NAMED = 16384,
    FIXED = 32768,
};

// The values of a descriptor's `rank`.
enum ranks : int32_t {
    LOCAL_VARIABLE = -9,
    LOCAL_ADDRESS = -8,
    ADDRESS = -7,
    OPERATOR = -6,
    FUNCTION = -5,
    VARIABLE = -4,
    LABEL = -3,
    UNUSED = -2,
    INVALID = -1,
    SCALAR = 0,
    VECTOR = 1,
    ARRAY = 1,
};

// The adverb of an IF_YES or IF_NO cell that follows a function definition
// and acts on the function it pushed, rather than governing an operation:
// FUNCTION's rank as a 16-bit word.
constexpr uint16_t FUNCTIONKIND = 0xFFFB;

// Limits.
enum limits : uint32_t {
    MAXSTACK = 16584,           // stack cells of a context; depth of the compiler's stack
    MAXINSTRUCTIONS = 1024,     // cells of a program area
    MAXCONTEXTS = 2,            // rows of the per-context tables; only context 0 is set up
};

// Slot numbers in a context's row of system-variable cells.
enum quads : uint32_t {
    QUADIO = 2,
    QUADPP = 4,
    QUADCT = 6,
    NUMOFQUADS = 8,
};

// The operand class of a token.
enum adics : uint16_t {
    Neadic_control = 0,
    Neadic_special = 1,
    Niladic = 2,
    Niladic_control = 3,
    Niladic_special = 4,
    Monadic_scalar = 5,
    Monadic_non_scalar = 6,
    Monadic_control = 7,
    Monadic_special = 8,
    Dyadic_scalar = 9,
    Dyadic_non_scalar = 10,
    Dyadic_control = 11,
    Dyadic_special = 12,
    Triadic_scalar = 13,
    Triadic_non_scalar = 14,
    Triadic_control = 15,
    Triadic_special = 16,
    Modifier = 17,
};

// The flags argument of the compiler.
enum fill_options : int {
    NORMAL = 0,
    END_AT_EOL = 1,
    CONTINUE_AT_EOL = 2,
};

// The selectors of the dyadic circular function.
enum circulars : int {
    _ATANH = -7,
    _ACOSH = -6,
    _ASINH = -5,
    _SQRTX2m1 = -4,
    _ATAN = -3,
    _ACOS = -2,
    _ASIN = -1,
    _SQRT1mX2 = 0,
    _SIN = 1,
    _COS = 2,
    _TAN = 3,
    _SQRTX2p1 = 4,
    _SINH = 5,
    _COSH = 6,
    _TANH = 7,
};

// Timing of one token (table InstructionTiming, one per token).
struct t_per_op {
    double sum_x;       // elapsed seconds of the token's instructions
    double sum_xx;      // their squares
    double operations;  // element operations done by them
};

// The result of comparing two nested values (MATCH).
struct matchstruct {
    uint32_t elements;  // weighted count of the positions compared
    uint32_t matching;  // how many of them agree
};

/* What a cell owns. These are the only tests of it: the release walks, the
 * copies that take references, the engines that overwrite a reused cell and
 * the printer ask them. */

// Whether a cell owns a name: one is set and the cell is marked NAMED (a
// quaternion fills its cell and has no name slot).
inline bool ownsname(const data* cell) {
    return (cell->head.subdetail & NAMED) && cell->head.type != QUATERNION && cell->Integer.name_pointer;
}

// The name a cell owns, or none.
inline const char* cellname(const data& cell) { return ownsname(&cell) ? cell.Integer.name_pointer : nullptr; }

// Whether a cell owns anything its release must give back: a nested value,
// the components of an octonion, or a name.
inline bool ownsanything(const data& cell) {
    return cell.head.type == SUBARRAY || cell.head.type == OCTONION || ownsname(&cell);
}

#endif
