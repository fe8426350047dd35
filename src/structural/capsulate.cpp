// capsulate.cpp: ENCAPSULATE and DECAPSULATE, between short vectors of
// components and hypercomplex scalars.
//
// ENCAPSULATE packs a simple vector of 2 to 8 numbers into one scalar (2 make
// a COMPLEX, 3 or 4 a QUATERNION, 5 to 8 an OCTONION, the missing components
// 0), and a one-element vector of a whole REAL into its INTEGER scalar; inside
// a nested value it packs each nested vector, and a packed element becomes a
// simple cell of its parent. DECAPSULATE unpacks a number into the vector of
// its stored components, trailing zero components dropped, and an array
// element by element into a nested array of component vectors.
//
// Both rewrite the value on top in place. A nested value is converted where
// its holder is, once the block of cells and the holder are held by nothing
// else (a shared one is copied first, the copies taking their own
// references), so that the value is whole whenever an error leaves the walk;
// its flags are then rebuilt from its cells. A nested value is worked on one
// stack cell above its parent: nesting deeper than the free stack cells is
// error 806, refused before anything changes. ENCAPSULATE's refusals are the
// warnings 1003 and 1004, which leave the value (or the nested element) they
// concern unchanged.
//
// What else can break a walk off part way is an interrupt or refused
// storage. A top whose cells were shared then keeps them: its walk worked on
// a copy, which goes. A top whose cells were its own is half-converted, and
// is recorded as such for the level-0 error exit to discard (markhalfchanged).
#include <cmath>
#include <cstring>

#include "core/globals.h"
#include "core/operationtable.h"
#include "report/exception.h"
#include "storage/references.h"
#include "structural/nestedwalks.h"
#include "structural/structural.h"

namespace {

/* What the two share. */

// The value's cells in a block it alone holds: a shared block is copied, the
// copies taking references of their own, and the value gives back its share.
void owncells(pointer* value) {
    data* cells = value->data_pointer;
    if (blockcount(cells) == 1) return;
    data* own = static_cast<data*>(getblockraw(size_t(value->elements) * sizeof(data)));
    sharecells(own, cells, value->elements);
    releaseshare(*value);
    value->data_pointer = own;
}

// The holder of a nested cell, held by that cell alone: a shared holder is
// left to its other cells, and the cell's share of the nested value moves
// into a holder of its own.
pointer* ownholder(data* cell) {
    pointer* holder = static_cast<pointer*>(cell->Subarray.pointer);
    if (blockcount(holder) == 1) return holder;
    pointer* own = static_cast<pointer*>(getblockraw(sizeof(pointer)));
    *own = *holder;
    releaseblock(holder);
    cell->Subarray.pointer = own;
    return own;
}

// A nested value converted to a scalar gives its one cell to its parent's
// cell (an octonion's block and a name with it), and its holder goes. A
// scalar without a cell stays nested.
bool hoistscalar(data* cell) {
    pointer* holder = static_cast<pointer*>(cell->Subarray.pointer);
    data* inner = holder->data_pointer;
    if (!inner) return false;
    if (blockcount(inner) == 1) {
        *cell = *inner;
        releaseblock(holder->data_pointer);  // freed; what the cell owned has moved
        releaseblock(holder->shape_pointer);
    } else {
        sharecells(cell, inner, 1);
        dereferencepoint(holder);
    }
    releaseblock(holder);
    return true;
}

// The kind flags and the depth of a value rebuilt from its cells; the form
// flags stay, and COMPLEXED once set stays.
void rebuildkinds(pointer* value) {
    int16_t depth = 1;
    const uint32_t kinds = kindsof(value->data_pointer, value->elements, depth);
    const uint32_t kept = value->type_details & ~(STRUCTURED | ISSTRUCTURE | HAS);
    value->type_details = withcomplexed(kept | kinds, value->elements, CELLKINDS | STRUCTURED);
    value->element.depth = depth;
}

// The check before a nested value is worked on the cell above `position`.
// A report names the value it refuses: below the top level, `position` is a
// cell above the top of the stack, which holds no value.
void roomabove(pointer* value, pointer* position, pointer* pc) {
    if (position > stacktop) exceptionthrow(806, &value, pc);
    checkstackroom();
}

// Each cell of the value, converted in place by convert(cell, the stack cell
// above position); the value's flags describe its cells also when
// an error leaves the walk. Each cell is a safe point.
template <class Convert>
void eachnested(pointer* value, pointer* position, Convert convert) {
    data* cells = value->data_pointer;
    try {
        for (uint32_t k = 0; k < value->elements; ++k) {
            pollinterrupt();
            convert(cells + k, position + 1);
        }
    } catch (ErrorJump&) {
        rebuildkinds(value);
        throw;
    }
    rebuildkinds(value);
}

// A scalar's cell with the given head and payload word, the rest cleared.
void numbercell(data& cell, uint32_t type, double real, int32_t integer) {
    std::memset(static_cast<void*>(&cell), 0, sizeof cell);
    cell.head.type = type;
    cell.head.subtype = _NUMBER_;
    if (type == INTEGER) cell.Integer.number = integer;
    else cell.Real.number = real;
}

// The value becomes the scalar of the one cell `made` (its blocks are its
// own), flagged with the kind `kind`; the value's old blocks are released.
void becomescalar(pointer* value, data* made, uint32_t kind) {
    dereferencepoint(value);
    value->rank = 0;
    value->type_details = ISSCALAR | kind;
    value->shape_pointer = nullptr;
    value->element.depth = 0;
    value->elements = 1;
    value->Named_Union.Processor_Domain[0] = 0;
    value->Named_Union.Processor_Domain[1] = 0;
    value->data_pointer = made;
}

/* ENCAPSULATE. */

void encapsulatevalue(pointer* value, pointer* position, pointer* pc);

// A simple vector: 2 to 8 numbers become one hypercomplex scalar, one whole
// REAL its INTEGER. Characters, hypercomplex numbers and other cells leave
// it unchanged and uncounted; so does a longer vector, which is counted.
void packvector(pointer* value) {
    if (value->type_details & (HASASCII | HASCOMPLEX | HASQUATERNION | HASOCTONION)) return;
    const uint32_t n = value->elements;
    const data* cells = value->data_pointer;
    for (uint32_t k = 0; k < n; ++k)
        if (cells[k].head.type != INTEGER && cells[k].head.type != REAL) return;
    if (n == 1) {
        const double x = cells->head.type == REAL ? cells->Real.number : 0.5;  // an INTEGER stays
        if (x == std::floor(x) && withinintegerbound(x)) {
            data* made = static_cast<data*>(getblock(sizeof(data)));
            numbercell(*made, INTEGER, 0.0, static_cast<int32_t>(x));
            markplain(made);
            becomescalar(value, made, HASINTEGER);
        }
        operations += 1;
        return;
    }
    if (n > 8) {
        operations += n;
        return;
    }
    double parts[8] = {};
    for (uint32_t k = 0; k < n; ++k)
        parts[k] = cells[k].head.type == INTEGER ? cells[k].Integer.number : cells[k].Real.number;
    data* made = static_cast<data*>(getblock(sizeof(data)));
    uint32_t kind;
    if (n == 2) {
        made->Complex.type = COMPLEX;
        made->Complex.number = {parts[0], parts[1]};
        kind = HASCOMPLEX;
    } else if (n <= 4) {
        made->Quaternion.type = QUATERNION;
        made->Quaternion.number = {parts[0], parts[1], parts[2], parts[3]};
        kind = HASQUATERNION;
    } else {
        octonion* components =
            afterblocks([] { return static_cast<octonion*>(getblock(sizeof(octonion))); }, made);
        std::memcpy(static_cast<void*>(components), parts, sizeof parts);
        made->Subarray.type = OCTONION;
        made->Subarray.pointer = components;
        kind = HASOCTONION;
    }
    made->head.subtype = _NUMBER_;
    markplain(made, kind != HASOCTONION);
    becomescalar(value, made, kind);
    operations += 1;
}

void encapsulatecell(data* cell, pointer* position, pointer* pc) {
    if (!nestedvalue(cell)) return;  // a simple cell among nested ones stays as it is
    pointer* holder = ownholder(cell);
    encapsulatevalue(holder, position, pc);
    if (holder->rank == 0) hoistscalar(cell);
}

void encapsulatevalue(pointer* value, pointer* position, pointer* pc) {
    if ((value->type_details & ISEMPTY) || (value->rank >= 0 && (value->elements == 0 || !value->data_pointer)))
        return;
    if (!(value->type_details & STRUCTURED)) {
        if (value->rank == 1) return packvector(value);
        exception(1004, &value, pc);
        return;
    }
    if (value->type_details & COMPLEXED) {
        exception(1003, &value, pc);
        return;
    }
    roomabove(value, position, pc);
    owncells(value);
    eachnested(value, position, [pc](data* cell, pointer* above) { encapsulatecell(cell, above, pc); });
    operations += value->elements;
}

/* DECAPSULATE. */

void decapsulatevalue(pointer* value, pointer* position, pointer* pc);

// A simple scalar becomes the vector of its components, up to the last one
// that is not 0 (the real part always stays); a cell that is no number is
// the one element of the vector.
void unpackscalar(pointer* value) {
    data* cell = value->data_pointer;
    double parts[8] = {};
    uint32_t n = 1, type = REAL, kind = HASREAL;
    switch (cell->head.type) {
    case INTEGER: type = INTEGER; kind = HASINTEGER; break;
    case REAL: parts[0] = cell->Real.number; break;
    case COMPLEX: std::memcpy(parts, &cell->Complex.number, 2 * sizeof(double)); n = 2; break;
    case QUATERNION: std::memcpy(parts, &cell->Quaternion.number, 4 * sizeof(double)); n = 4; break;
    case OCTONION: std::memcpy(parts, cell->Subarray.pointer, 8 * sizeof(double)); n = 8; break;
    default: type = 0; kind = value->type_details & HAS; break;
    }
    while (n > 1 && parts[n - 1] == 0.0) --n;

    data* shape = vectorshape(n);
    data* cells = afterblocks([n] { return static_cast<data*>(getblock(size_t(n) * sizeof(data))); }, shape);
    if (type == 0) {
        // The cell itself, moved out of a block held only here, else copied.
        if (blockcount(cell) == 1) {
            *cells = *cell;
            std::memset(static_cast<void*>(cell), 0, sizeof(data));
            cell->head.type = INTEGER;  // nothing left for the release below
        } else {
            sharecells(cells, cell, 1);
        }
    } else {
        for (uint32_t k = 0; k < n; ++k) numbercell(cells[k], type, parts[k], cell->Integer.number);
    }
    markplain(cells, noneowns(cells, n));
    dereferencepoint(value);
    value->rank = 1;
    value->type_details = ISVECTOR | (n == 1 ? uint32_t(ISONEELEMENT) : 0u) | kind;
    value->shape_pointer = shape;
    value->element.depth = 1;
    value->elements = n;
    value->Named_Union.Processor_Domain[0] = 0;
    value->Named_Union.Processor_Domain[1] = 0;
    value->data_pointer = cells;
}

// One element: a nested value is converted in its holder; a simple cell
// moves into a scalar of its own in a new holder, which the cell then
// points at, and is converted there.
void decapsulatecell(data* cell, pointer* position, pointer* pc) {
    pointer* holder;
    if (nestedvalue(cell)) {
        holder = ownholder(cell);
    } else if (cell->head.type == SUBARRAY) {
        return;  // an enclosed function has no components
    } else {
        holder = static_cast<pointer*>(getblock(sizeof(pointer)));
        data* own = afterblocks([] { return static_cast<data*>(getblockraw(sizeof(data))); }, holder);
        *own = *cell;
        holder->type_details = ISSCALAR | (kindbit(cell->head.type) & HAS);
        holder->elements = 1;
        holder->data_pointer = own;
        std::memset(static_cast<void*>(cell), 0, sizeof(data));
        cell->Subarray.type = SUBARRAY;
        cell->Subarray.subtype = _NUMBER_;
        cell->Subarray.pointer = holder;
    }
    decapsulatevalue(holder, position, pc);
    if (holder->rank == 0) hoistscalar(cell);
}

void decapsulatevalue(pointer* value, pointer* position, pointer* pc) {
    if (value->rank < 0 || (value->type_details & ISEMPTY) || value->elements == 0 || !value->data_pointer)
        return;  // code has no components
    if (value->rank == 0 && !(value->type_details & STRUCTURED)) {
        unpackscalar(value);
    } else {
        roomabove(value, position, pc);
        owncells(value);
        eachnested(value, position, [pc](data* cell, pointer* above) { decapsulatecell(cell, above, pc); });
    }
    operations += value->elements;
}

/* The top. */

// Converts the top by convert(top), which walks its cells (walks: it will)
// one stack cell above it per level of nesting, `levels` the deepest the
// top's depth lets the walk reach. A walk broken off leaves the top as it
// was when its cells were shared, else records it as half-converted.
template <class Convert>
void convertontop(pointer* top, pointer* pc, bool walks, int levels, Convert convert) {
    if (!walks) {
        convert(top);  // a simple value: its new blocks are made before the old go
        return;
    }
    if (levels > 0 && levels > stacktop - top) exceptionthrow(806, &top, pc);
    const pointer before = *top;
    const bool shared = blockcount(before.data_pointer) != 1;
    if (shared) {
        data* own = static_cast<data*>(getblockraw(size_t(top->elements) * sizeof(data)));
        sharecells(own, before.data_pointer, top->elements);
        top->data_pointer = own;
    }
    try {
        convert(top);
    } catch (const ErrorJump&) {
        if (!shared) {
            markhalfchanged(top);
            throw;
        }
        // The copy, whole and described by the flags the walk rebuilt, goes.
        pointer copy = *top;
        copy.shape_pointer = nullptr;
        *top = before;
        dereferencepoint(&copy);
        throw;
    }
    if (shared) releaseshare(before);
}

}  // namespace

void encapsulate(pointer** spp, pointer* pc, pointer*) {
    pointer* top = *spp;
    const bool walks = (top->type_details & STRUCTURED) && !(top->type_details & (COMPLEXED | ISEMPTY)) &&
                       top->rank >= 0 && top->elements > 0 && top->data_pointer;
    // The deepest value the walk enters is nested: depth 2 at least.
    convertontop(top, pc, walks, top->element.depth - 2,
                 [pc](pointer* value) { encapsulatevalue(value, value, pc); });
}

void decapsulate(pointer** spp, pointer* pc, pointer*) {
    pointer* top = *spp;
    const bool walks = top->rank >= 0 && !(top->type_details & ISEMPTY) && top->elements > 0 &&
                       top->data_pointer && (top->rank > 0 || (top->type_details & STRUCTURED));
    // Every array it enters, a simple one of depth 1 included, is walked.
    convertontop(top, pc, walks, top->element.depth - 1,
                 [pc](pointer* value) { decapsulatevalue(value, value, pc); });
}
