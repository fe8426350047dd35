// reshape.cpp: RESHAPE, a value given a new shape.
//
// The data argument's cells, in storage order and repeated cyclically, fill an
// array whose extents are the numbers of the shape argument, the first number
// being the length of axis 0 (the row length). The machine calls `reshape` for
// the RESHAPE instruction and the compiler for a constant written with a shape
// in square brackets; both rely on this contract:
//   - refusal::none: `left` holds the result and `right` is consumed (its
//     blocks released or handed over, its fields cleared);
//   - refusal::reported: the error has been reported and both descriptors are
//     exactly as they were. Every check, the copyability of the cells
//     included, is made before anything is changed; only exhausted storage
//     (27) jumps, and at run time an interrupt taken while a long fill copies
//     its cells.
// The shape argument's data block becomes the result's shape block. The data
// block is kept when the count does not change, resized in place when
// unshared, and copied when shared; a lengthened block is refilled from its own
// first cells in passes that double.
#include <cstdint>
#include <cstring>

#include "core/operationtable.h"
#include "core/structures.h"
#include "report/exception.h"
#include "storage/references.h"
#include "structural/structural.h"

namespace {

/* The shape. */

// A real that counts as an integer: finite, integral, within 32 bits.
bool integral(double value, int64_t& extent) {
    if (!(value >= -2147483648.0 && value <= 2147483647.0)) return false;  // NaN too
    if (value != static_cast<double>(static_cast<int64_t>(value))) return false;
    extent = static_cast<int64_t>(value);
    return true;
}

enum class Extent { Counts, Character, Other };

// The extent a shape cell stands for.
Extent readextent(const data* cell, int64_t& extent) {
    switch (cell->head.type) {
    case INTEGER:
        extent = cell->Integer.number;
        return Extent::Counts;
    case REAL:
        return integral(cell->Real.number, extent) ? Extent::Counts : Extent::Other;
    case COMPLEX:
        if (cell->Complex.number.imaginary != 0.0) return Extent::Other;
        return integral(cell->Complex.number.real, extent) ? Extent::Counts : Extent::Other;
    case QUATERNION: {
        const quaternion_number& q = cell->Quaternion.number;
        if (q.i != 0.0 || q.j != 0.0 || q.k != 0.0) return Extent::Other;
        return integral(q.real, extent) ? Extent::Counts : Extent::Other;
    }
    case OCTONION: {
        const octonion* o = static_cast<const octonion*>(cell->Subarray.pointer);
        if (!o || o->i != 0.0 || o->j != 0.0 || o->k != 0.0 || o->l != 0.0 || o->m != 0.0 ||
            o->n != 0.0 || o->o != 0.0)
            return Extent::Other;
        return integral(o->real, extent) ? Extent::Counts : Extent::Other;
    }
    case ASCII:
        return Extent::Character;
    default:
        return Extent::Other;
    }
}

// An INTEGER cell holding extent, with the qualifiers of the cell it replaces
// but no name.
data integercell(const data* from, int64_t extent) {
    data cell;
    std::memset(&cell, 0, sizeof(data));
    cell.Integer.type = INTEGER;
    cell.Integer.subtype = from->head.subtype;
    cell.Integer.subdetail = from->head.subdetail & ~NAMED;
    cell.Integer.number = static_cast<int32_t>(extent);
    return cell;
}

// Whether the shape's cells must be rewritten before its block can be the
// result's shape: cells of other types, or cells that carry names.
bool needsconversion(const pointer* right, bool allinteger) {
    if (!allinteger) return true;
    for (uint32_t k = 0; k < right->elements; ++k)
        if (ownsname(right->data_pointer + k)) return true;
    return false;
}

// The shape's cells as unnamed INTEGER cells, in a new block, for a shape
// whose block is shared; made before the data changes, so that a refusal
// leaves the shape as it was.
data* convertedcopy(const pointer* right) {
    const data* cells = right->data_pointer;
    const uint32_t n = right->elements;
    int64_t extent = 0;
    data* copy = static_cast<data*>(getblockraw(size_t(n) * sizeof(data)));
    for (uint32_t k = 0; k < n; ++k) {
        readextent(cells + k, extent);
        copy[k] = integercell(cells + k, extent);
    }
    return copy;
}

// Makes every shape cell an unnamed INTEGER cell: the copy made for a shared
// block takes the shape's reference's place; an unshared block is converted
// in place, once nothing else can fail.
void convertshape(pointer* right, data* copy) {
    data* cells = right->data_pointer;
    const uint32_t n = right->elements;
    int64_t extent = 0;
    if (copy) {
        releaseshare(*right);  // with the references its push took on names
        right->data_pointer = copy;
    } else {
        for (uint32_t k = 0; k < n; ++k) {
            if (cells[k].head.type == INTEGER && !ownsname(cells + k)) continue;
            readextent(cells + k, extent);
            if (cells[k].head.type == OCTONION) releaseblock(cells[k].Subarray.pointer);
            if (ownsname(cells + k)) releaseblock(cells[k].Integer.name_pointer);
            cells[k] = integercell(cells + k, extent);
        }
    }
    right->type_details = (right->type_details & ~(uint32_t(HAS) | COMPLEXED)) | HASINTEGER;
}

/* The cells. */

constexpr uint32_t CODECELL = static_cast<uint32_t>(FUNCTION);  // first word of a function cell

bool copyable(uint32_t kind) {
    return (kind >= SUBARRAY && kind <= OCTONION) || kind == CODECELL;
}

// A name that a copied cell shares: a code cell's name slot is not one.
bool copiesname(const data* cell) { return cell->head.type != CODECELL && ownsname(cell); }

// The first n cells of `cells` can all be copied: for homogeneous data the
// first cell stands for all.
bool allcopyable(const data* cells, uint32_t n, bool homogeneous) {
    if (n == 0) return true;
    if (homogeneous) return copyable(cells->head.type);
    for (uint32_t k = 0; k < n; ++k)
        if (!copyable(cells[k].head.type)) return false;
    return true;
}

// The references that `copies` copies of a cell take: a nested value's or a
// function's, and a name's (an octonion's components are not shared).
void referencecopies(data* cell, int32_t copies) {
    if (cell->head.type == SUBARRAY || cell->head.type == CODECELL) referencedataelems(cell, 1, copies);
    if (copiesname(cell)) holdblock(cell->Integer.name_pointer, copies);
}

// The cells copied between two safe points of a run-time fill.
constexpr uint32_t FILLCHUNK = uint32_t(1) << 18;

// Gives each copy of an octonion among cells old ... count-1 components of
// its own in place of its cell's. A jump (exhausted storage, an interrupt)
// gives back the components made so far: the copies again own nothing.
void owncomponents(data* block, uint32_t old, uint32_t count, bool safepoints) {
    uint32_t j = old;
    try {
        for (; j < count; ++j) {
            if (block[j].head.type != OCTONION) continue;
            if (safepoints && (j - old) % FILLCHUNK == 0) pollinterrupt();
            const octonion* components = static_cast<const octonion*>(block[j].Subarray.pointer);
            octonion* own = static_cast<octonion*>(getblockraw(sizeof(octonion)));
            *own = components ? *components : octonion{};
            block[j].Subarray.pointer = own;
        }
    } catch (const ErrorJump&) {
        for (uint32_t m = old; m < j; ++m)
            if (block[m].head.type == OCTONION) releaseblock(block[m].Subarray.pointer);
        throw;
    }
}

// Copies n cells into places of their own, as one run; then each octonion
// gets a copy of its components, and a nested value, a function or a name
// a reference. Exhausted storage leaves the copies owning nothing.
void copyownedcells(data* to, const data* from, uint32_t n, bool homogeneous) {
    if (n == 0) return;
    std::memcpy(to, from, size_t(n) * sizeof(data));
    if (!homogeneous || to->head.type == OCTONION) owncomponents(to, 0, n, false);
    for (uint32_t k = 0; k < n; ++k) referencecopies(to + k, 1);
}

// A copy of n cells in a new block of `size` cells.
data* copyblock(const data* from, uint32_t n, uint32_t size, bool homogeneous) {
    data* block = static_cast<data*>(getblockraw(size_t(size) * sizeof(data)));
    if (blockmark(from) == PLAINBLOCK) {  // cells that own nothing need no references
        if (n) std::memcpy(static_cast<void*>(block), from, size_t(n) * sizeof(data));
        return block;
    }
    try {
        copyownedcells(block, from, n, homogeneous);
    } catch (const ErrorJump&) {
        releaseblock(block);
        throw;
    }
    return block;
}

// Whether any of n cells owns storage that dropping it must release.
bool ownanything(const data* cells, uint32_t n, uint32_t details) {
    if (details & (STRUCTURED | HASOCTONION | HASFUNCTION | HASFILE)) return true;
    for (uint32_t k = 0; k < n; ++k)
        if (copiesname(cells + k)) return true;
    return false;
}

bool anyoctonion(const data* cells, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k)
        if (cells[k].head.type == OCTONION) return true;
    return false;
}

// Fills cells old ... count-1 of the block from its first cells (cell k is a
// copy of cell k mod old): the passes move the cells as runs, doubling the
// filled part with each; then the copies of octonions get components of their
// own, and every copy takes the references of its cell, so that a nested
// value shared by a million copies is walked once. Such a fill is a safe
// point every FILLCHUNK cells at run time (the compiler waits out an
// interrupt): until the references are taken the copies own nothing, so the
// value with the cells it held before (`elements` stays at `old`) is whole.
void refill(data* block, uint32_t old, uint32_t count, bool plain) {
    const bool safepoints = !compiling();
    for (uint32_t filled = old; filled < count;) {
        uint32_t pass = filled < count - filled ? filled : count - filled;
        for (uint32_t done = 0; done < pass;) {
            uint32_t chunk = pass - done < FILLCHUNK ? pass - done : FILLCHUNK;
            std::memcpy(block + filled + done, block + done, size_t(chunk) * sizeof(data));
            done += chunk;
            if (safepoints && filled + done < count) pollinterrupt();
        }
        filled += pass;
    }
    if (plain) return;  // copies of cells that own nothing need nothing more
    if (anyoctonion(block, old)) owncomponents(block, old, count, safepoints);
    // Cell k has a copy among cells old ... count-1 for each whole `old` in
    // count-1-k.
    for (uint32_t k = 0; k < old; ++k)
        if (const uint32_t copies = (count - 1 - k) / old) referencecopies(block + k, static_cast<int32_t>(copies));
}

// Gives `left` a data block of `count` cells holding its cells cyclically; the
// rest of the descriptor is the caller's. `left->elements` always tells the
// cells that are in place, so a jump for exhausted storage leaves a value
// that can be released. plain: none of the cells that are copied owns
// anything, and their copies need no references.
void resizedata(pointer* left, uint32_t count, bool plain) {
    const uint32_t old = left->elements;
    const bool homogeneous = !(left->type_details & (COMPLEXED | STRUCTURED));
    data* block = left->data_pointer;
    if (count == old) return;
    if (blockcount(block) != 1) {
        uint32_t kept = count < old ? count : old;
        data* copy = copyblock(block, kept, count, homogeneous);
        releaseshare(*left);
        left->data_pointer = copy;
        left->elements = kept;
        refill(copy, kept, count, plain);
        left->elements = count;
        return;
    }
    if (count < old) {
        data* dropped = nullptr;
        uint32_t drop = old - count;
        if (ownanything(block + count, drop, left->type_details)) {
            dropped = static_cast<data*>(getblockraw(size_t(drop) * sizeof(data)));
            std::memcpy(dropped, block + count, size_t(drop) * sizeof(data));
        }
        // Refused, the block is as it was, its cells with it.
        left->data_pointer = afterblocks(
            [block, count] { return static_cast<data*>(resizeblock(block, size_t(count) * sizeof(data))); }, dropped);
        left->elements = count;
        if (dropped) {
            dereferencedataelems(dropped, drop);
            releaseblock(dropped);
        }
        return;
    }
    left->data_pointer = static_cast<data*>(resizeblock(block, size_t(count) * sizeof(data)));
    refill(left->data_pointer, old, count, plain);
    left->elements = count;
}

// The cells that making the result copies: those of a private copy of a
// shared block, or the first cells that refill an unshared one.
uint32_t cellscopied(const pointer* left, uint32_t count) {
    const uint32_t old = left->elements;
    if (count == old || !left->data_pointer) return 0;
    if (blockcount(left->data_pointer) != 1) return count < old ? count : old;
    if (count < old) return 0;
    return count - old < old ? count - old : old;
}

// The error for cells that cannot be copied: homogeneous data being lengthened
// is an impossible case, everything else a restriction.
int uncopyable(const pointer* left, uint32_t count) {
    bool homogeneous = !(left->type_details & (COMPLEXED | STRUCTURED));
    return homogeneous && count > left->elements ? 991 : 994;
}

void consumeshape(pointer* right) {
    right->shape_pointer = nullptr;
    right->data_pointer = nullptr;
}

// An empty shape leaves the value as it is, with a data block of its own.
refusal emptyshape(pointer* left, pointer* right, pointer* pc) {
    const bool keep = (left->type_details & ISFUNCTION) || left->rank < 0 || !left->data_pointer;
    if (!keep && blockcount(left->data_pointer) != 1) {
        const bool homogeneous = !(left->type_details & (COMPLEXED | STRUCTURED));
        if (!allcopyable(left->data_pointer, left->elements, homogeneous)) return refuse(994, left, pc);
        data* copy = copyblock(left->data_pointer, left->elements, left->elements, homogeneous);
        releaseshare(*left);
        left->data_pointer = copy;
    }
    releaseblock(right->data_pointer);
    releaseblock(right->shape_pointer);
    consumeshape(right);
    return refusal::none;
}

}  // namespace

refusal reshape(pointer* left, pointer* right, pointer* pc) {
    if (right->rank < 0 || right->rank > 1) return refuse(10, left, pc);
    if ((right->type_details & ISEMPTY) || right->elements == 0 || !right->data_pointer)
        return emptyshape(left, right, pc);
    if (right->type_details & STRUCTURED) return refuse(1101, left, pc);

    // The extents, and the element count they make.
    const uint32_t rank = right->elements;
    const data* shape = right->data_pointer;
    const bool allinteger = (right->type_details & HAS) == HASINTEGER;
    bool character = false, other = false, negative = false, zero = false;
    uint64_t count = 1;
    for (uint32_t k = 0; k < rank; ++k) {
        int64_t extent = shape[k].Integer.number;
        Extent kind = allinteger ? Extent::Counts : readextent(shape + k, extent);
        if (kind == Extent::Character) character = true;
        if (kind == Extent::Other) other = true;
        if (kind != Extent::Counts) continue;
        if (extent < 0) negative = true;
        else if (extent == 0) zero = true;
        else if (count <= MAXELEMENTS) count *= uint64_t(extent);
    }
    if (character) return refuse(1102, left, pc);
    if (other || negative) return refuse(113, left, pc);
    if (zero) count = 0;
    if (count > MAXELEMENTS) return refuse(1100, left, pc);
    if (count != 0 && (left->elements == 0 || !left->data_pointer)) return refuse(11, left, pc);
    if (left->rank < 0) return refuse(994, left, pc);  // a code cell has no cells to reshape

    // Only the cells that are copied need to be copyable.
    const uint32_t newcount = static_cast<uint32_t>(count);
    if (newcount != 0) {
        const bool homogeneous = !(left->type_details & (COMPLEXED | STRUCTURED));
        if (!allcopyable(left->data_pointer, cellscopied(left, newcount), homogeneous))
            return refuse(uncopyable(left, newcount), left, pc);
    }

    // Nothing is refused from here on but storage, which leaves both
    // arguments as they were: the shape is converted once the data is whole.
    const bool convert = needsconversion(right, allinteger);
    data* converted = convert && blockcount(right->data_pointer) != 1 ? convertedcopy(right) : nullptr;
    if (newcount == 0) {
        pointer old = *left;
        old.shape_pointer = nullptr;
        dereferencepoint(&old);  // the data block, with its cells at the last reference
        left->data_pointer = nullptr;
        left->elements = 0;
        left->type_details = ISEMPTY | (rank > 1 ? ISARRAY : ISVECTOR);
        left->element.depth = 1;
    } else {
        // The copies own nothing when the cells they copy own nothing (a
        // block kept as it is keeps its mark).
        const uint32_t old = left->elements;
        const bool plain = cellsownnothing(left) ||
                           (newcount != old && noneowns(left->data_pointer, old < newcount ? old : newcount));
        try {
            ownscalarcell(left);
            resizedata(left, newcount, plain);
        } catch (const ErrorJump&) {
            releaseblock(converted);
            throw;
        }
        if (newcount != old) markplain(left->data_pointer, plain);
        uint32_t form = (rank > 1 ? ISARRAY : ISVECTOR) | (newcount == 1 ? uint32_t(ISONEELEMENT) : 0u);
        left->type_details = (left->type_details & ~IS) | form;
        if (left->element.depth == 0) left->element.depth = 1;
        left->Named_Union.Processor_Domain[0] = 0;
        left->Named_Union.Processor_Domain[1] = newcount - 1;
    }
    if (convert) convertshape(right, converted);
    releaseblock(left->shape_pointer);
    releaseblock(right->shape_pointer);
    left->shape_pointer = right->data_pointer;
    left->rank = int32_t(rank);
    consumeshape(right);
    return refusal::none;
}
