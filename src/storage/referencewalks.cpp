// referencewalks.cpp: the reference and release walks over descriptors and
// the cells of their blocks (referencepoint, dereferencepoint and the
// walks over a block's cells): the walk of the deepest nested value in a
// loop, the table that walks a value held by many cells once, and the short
// cuts of leaf arrays and shared blocks.
#include "storage/references.h"

#include <cstdio>
#include <memory>
#include <new>

#include "core/bits.h"
#include "report/exception.h"

/* The reference walks.
 *
 * A cell of a data block begins with its type (a positive `types` value), or,
 * when it holds a whole descriptor, with the descriptor's negative rank; the
 * walks switch on that first word. */
namespace {

int32_t firstword(const data* cell) { return static_cast<int32_t>(cell->head.type); }

pointer* descriptor(data* cell) { return reinterpret_cast<pointer*>(cell); }

char*& nameslot(data* cell) { return cell->Integer.name_pointer; }

// The name, address and label cells: shape block (the name) and data block
// (the value slot), taken or dropped together by the cell walks.
bool isnamecell(int32_t rank) {
    return rank == LOCAL_VARIABLE || rank == LOCAL_ADDRESS || rank == ADDRESS ||
           rank == VARIABLE || rank == LABEL;
}

// The nested holder of a cell, or null.
pointer* nestedholder(const data* cell) {
    return firstword(cell) == SUBARRAY ? static_cast<pointer*>(cell->Subarray.pointer) : nullptr;
}

// Of the nested holders among n cells, the deepest: the walks go on into it
// in a loop rather than a call, so that a chain of nested values as deep as
// the depth field allows costs no C stack, and the calls they make into its
// siblings nest only as far as siblings are as deep as the deepest.
data* deepestnested(data* cell, uint32_t n) {
    data* deepest = nullptr;
    int deepestdepth = -1;
    for (data* end = cell + n; cell != end; ++cell) {
        const pointer* holder = nestedholder(cell);
        if (holder && holder->element.depth > deepestdepth) {
            deepest = cell;
            deepestdepth = holder->element.depth;
        }
    }
    return deepest;
}

// An array whose cells the reference walks do not enter (numbers and
// characters, the commonest nested value): a copy takes a count on its two
// blocks and nothing else.
inline bool leafarray(const pointer* nested) {
    return nested->rank > 0 && nested->data_pointer && !walksintocells(nested);
}

// The sends of the two walks (below), and what a last release asks.
void referencenested(pointer* nested, int32_t times);
void dropnested(pointer* nested, int32_t times);
bool lastreleasevisitscells(const pointer* pp);

// The nested values that the cells of one block hold, each with the number
// of holders it stands for, so that a block of many copies of a few nested
// values (a reshaped constant) walks each of them once for all its copies
// rather than once a copy, and `flush` sends each on. A table by the value's
// address, probed linearly: 32 slots in place, whose mask of the slots in use
// makes the table cost nothing for the many small blocks, then a table of
// its own on the heap, doubled as it fills. Only past MOST values (or when
// storage for the table runs out) does a full table send its values on
// before it takes more; a value sent early is walked again when the block
// holds it once more. A value that no other cell of the block can hold goes
// on at once, as the many distinct values of a nested array do: every cell
// of a block with `holders` holders that holds a value stands for as many of
// the value's holders, so a value held fewer than twice that often is held
// by one cell (holders 0: the block's count is not known, and every value
// goes through the table). Send is the walk each value goes on to: a
// template argument, so that the many values sent at once, one a cell, take
// no call through a pointer.
template <void (*Send)(pointer* nested, int32_t times)>
class nestedcopies {
public:
    explicit nestedcopies(int32_t holders) : holders(holders) {}

    void add(pointer* nested, int32_t times) {
        // A value that one cell alone holds cannot have come before.
        if (heldonce(nested)) {
            Send(nested, times);
            return;
        }
        if (table) {
            addspilled(nested, times);
            return;
        }
        uint32_t index = home(nested) & (INPLACE - 1);
        for (uint32_t probes = 0; used & (1u << index); ++probes, index = (index + 1) & (INPLACE - 1)) {
            if (slots[index].nested == nested) {
                merge(slots[index], times);
                return;
            }
            if (probes == INPLACE - 1) {  // full, with no storage to move to: the values so far go on first
                flush();
                // What went on may have held it too, and left it to this cell alone.
                if (heldonce(nested)) {
                    Send(nested, times);
                    return;
                }
                index = home(nested) & (INPLACE - 1);
                break;
            }
        }
        used |= 1u << index;
        slots[index] = {nested, times};
        if (bitcount(used) == INPLACE * 3 / 4) spill(2 * INPLACE);
    }

    void flush() {
        if (table) {
            for (uint32_t index = 0; index < capacity; ++index)
                if (table[index].nested) {
                    const entry value = table[index];
                    table[index].nested = nullptr;
                    --held;
                    Send(value.nested, value.times);
                }
            return;
        }
        while (used) {
            const int index = __builtin_ctz(used);
            used &= used - 1;
            Send(slots[index].nested, slots[index].times);
        }
    }

private:
    static constexpr uint32_t INPLACE = 32;
    static constexpr uint32_t MOST = uint32_t(1) << 12;
    struct entry {
        pointer* nested;
        int32_t times;
    };

    bool heldonce(const pointer* nested) const {
        const int32_t count = blockcount(nested);
        return holders > 0 && count >= 0 && count < 2 * int64_t(holders);
    }

    static uint32_t home(const pointer* nested) {
        return static_cast<uint32_t>(((reinterpret_cast<uintptr_t>(nested) >> 4) * 0x9E3779B97F4A7C15u) >> 40);
    }

    static void merge(entry& slot, int32_t times) {
        slot.times = slot.times > INT32_MAX - times ? INT32_MAX : slot.times + times;  // saturates, as holdersof
    }

    // Moves the values to a heap table of `size` slots; without storage for
    // it the values stay where they are, and the answer is false.
    bool spill(uint32_t size) {
        entry* grown = new (std::nothrow) entry[size]();
        if (!grown) return false;
        std::unique_ptr<entry[]> old(table.release());
        const uint32_t oldcapacity = capacity;
        table.reset(grown);
        capacity = size;
        held = 0;
        auto place = [&](const entry& value) {
            uint32_t index = home(value.nested) & (capacity - 1);
            while (table[index].nested) index = (index + 1) & (capacity - 1);
            table[index] = value;
            ++held;
        };
        if (old) {
            for (uint32_t index = 0; index < oldcapacity; ++index)
                if (old[index].nested) place(old[index]);
        } else {
            for (uint32_t mask = used; mask; mask &= mask - 1) place(slots[__builtin_ctz(mask)]);
            used = 0;
        }
        return true;
    }

    // The table is never more than three quarters full, so that a probe
    // always meets an empty slot.
    void addspilled(pointer* nested, int32_t times) {
        uint32_t index = home(nested) & (capacity - 1);
        for (; table[index].nested; index = (index + 1) & (capacity - 1)) {
            if (table[index].nested == nested) {
                merge(table[index], times);
                return;
            }
        }
        if (4 * (held + 1) > 3 * capacity) {
            if (capacity < MOST && spill(2 * capacity)) {
                addspilled(nested, times);
                return;
            }
            flush();  // full: the values so far go on first
            index = home(nested) & (capacity - 1);
        }
        table[index] = {nested, times};
        ++held;
    }

    const int32_t holders;
    uint32_t used = 0;
    entry slots[INPLACE];
    std::unique_ptr<entry[]> table;
    uint32_t capacity = 0, held = 0;
};

// A nested value's own descriptor: the references every holder of the block
// that holds it takes, walked in the caller's loop for `times` holders.
// Returns the holder of the deepest nested value left for that loop, or
// null, and leaves in `times` the holders that value is walked for.
pointer* referenceone(pointer* pp, int32_t& times);

// What `times` copies of a nested value take: a count on its holder block
// each, and the references of its descriptor (the send of the reference
// walk's nestedcopies; dropnested gives them back).
void referencenested(pointer* nested, int32_t times) {
    holdblock(nested, times);
    if (leafarray(nested)) {  // referenceone's whole work for it
        holdblock(nested->shape_pointer, times);
        holdblock(nested->data_pointer, times);
        return;
    }
    referencepoint(nested, times);
}

// The holders of a nested value held by `cells` cells of a block that has
// `times` holders. Past the largest int32 a walk saturates every count it
// meets, which keeps those blocks for good (reference), and only a block so
// kept can be held that often, which the drop walk does not enter (dropone).
int32_t holdersof(int64_t cells, int32_t times) {
    const int64_t holders = cells * times;
    return holders > INT32_MAX ? INT32_MAX : static_cast<int32_t>(holders);
}

// The references each holder of a data block takes on what its cells hold,
// times holders at once, but for the nested value `skip`, which the caller
// walks itself: the cells that hold it only count it, and their number comes
// back, the holders of the block that the caller walks it for each.
int32_t referencecells(data* cell, uint32_t n, const pointer* skip, int32_t times, int32_t holders) {
    nestedcopies<referencenested> copies(holders);
    int32_t held = 0;
    for (data* end = cell + n; cell != end; ++cell) {
        int32_t kind = firstword(cell);
        switch (kind) {
        case SUBARRAY: {
            pointer* nested = static_cast<pointer*>(cell->Subarray.pointer);
            if (!nested) break;
            if (nested == skip) {
                holdblock(nested, times);
                ++held;
            } else {
                copies.add(nested, times);
            }
            break;
        }
        case ASCII: case UNI_CODE: case INTEGER: case REAL: case COMPLEX: case QUATERNION:
        case OCTONION: case SYMTAB: case HANDLE:
            break;  // names, octonion blocks and handles belong to the data block
        default:
            if (kind == FUNCTION) referencefun(descriptor(cell), times);
            else if (!isnamecell(kind)) {
                copies.flush();  // what came before keeps its references
                exceptionjump(991);
            }
            holdblock(cell->Function.shape_pointer, times);
            holdblock(cell->Function.data_pointer, times);
            break;
        }
    }
    copies.flush();
    return held;
}

// Walks the cells of a block with a reference each, and returns the nested
// holder the caller is to walk next, for `times` holders of its own: every
// cell of the block that holds it, for each holder of the block. A value
// held by many cells of each of many nested levels (a constant reshaped at
// each level) is so walked once, not once for each way down to it.
// `holders`: the block's count, when `cells` is a whole block; or 0.
pointer* referenceblock(data* cells, uint32_t n, int32_t& times, int32_t holders) {
    data* deepest = deepestnested(cells, n);
    pointer* next = deepest ? nestedholder(deepest) : nullptr;
    const int32_t held = referencecells(cells, n, next, times, holders);
    if (next) times = holdersof(held, times);
    return next;
}

pointer* referenceone(pointer* pp, int32_t& times) {
    const int32_t holders = times;
    pointer* next = nullptr;
    if (!pp->data_pointer) {
        holdblock(pp->shape_pointer, times);
        return nullptr;
    }
    switch (pp->rank) {
    case FUNCTION:  // one count on the text and one on the code, as dropone gives back
        referencefun(pp, times);
        return nullptr;
    case LOCAL_VARIABLE: case LOCAL_ADDRESS: case ADDRESS: case OPERATOR: case VARIABLE: case LABEL:
        break;
    default: {
        // A release never visits the cells of a permanent block (dropone), so
        // a copy takes no references inside one either: what its cells hold
        // is held for good already. The lower blocks of a value shared at
        // every level of a deep nesting are kept for good so, and a walk for
        // a level above them stops there instead of scanning them again. (A
        // scalar's copy still holds the name of its cell, which a copy given
        // a cell of its own takes along, ownscalarcell.)
        if (pp->rank == SCALAR && ownsname(pp->data_pointer)) holdblock(nameslot(pp->data_pointer), times);
        if (walksintocells(pp))
            next = referenceblock(pp->data_pointer, pp->rank == SCALAR ? 1 : pp->elements, times,
                                  blockcount(pp->data_pointer));
        break;
    }
    }
    holdblock(pp->shape_pointer, holders);
    holdblock(pp->data_pointer, holders);
    return next;
}

void dropnested(pointer* nested, int32_t times) {
    // A leaf array that these holders share with others, or whose last
    // holder finds no name in its cells: dropone's whole work for it.
    if (leafarray(nested)) {
        const int32_t count = blockcount(nested->data_pointer);
        if (count > times || (count == 1 && times == 1 && !lastreleasevisitscells(nested))) {
            releaseblock(nested->data_pointer, times);
            releaseblock(nested->shape_pointer, times);
            releaseblock(nested, times);
            return;
        }
    }
    dereferencepoint(nested, times);
    releaseblock(nested, times);
}

// What one cell gives back: by every holder of its block the references that
// each copy took (nested values, code and name cells); by the last holder
// also what the block itself owns (names, octonion blocks, handles).
// `times` holders that are not the last may drop at once. Out of line: the
// loop of dropblock over the many cells that only count its next value
// stays tight.
[[gnu::noinline]] void dropcell(data* cell, bool last, int32_t times) {
    int32_t kind = firstword(cell);
    switch (kind) {
    case ASCII: case UNI_CODE: case INTEGER: case REAL: case COMPLEX:
        if (last && ownsname(cell)) releaseblock(nameslot(cell));
        break;
    case QUATERNION: case SYMTAB:
        break;
    case OCTONION:
        if (!last) break;
        if (ownsname(cell)) releaseblock(nameslot(cell));
        releaseblock(cell->Subarray.pointer);
        break;
    case HANDLE: {
        if (!last) break;
        a_file& file = cell->File;
        if (file.pointer && file.pointer != stdin && file.pointer != stdout && file.pointer != stderr)
            std::fclose(file.pointer);
        file.pointer = nullptr;
        releaseblock(file.name_pointer);
        releaseblock(file.scanformat);
        dereferencepoint(file.substructure);
        releaseblock(file.substructure);
        break;
    }
    case SUBARRAY: {
        pointer*& nested = reinterpret_cast<pointer*&>(cell->Subarray.pointer);
        dereferencepoint(nested, times);
        releaseblock(nested, times);
        break;
    }
    default:
        if (!isnamecell(kind) && kind != FUNCTION) exceptionjump(991);
        for (int32_t k = 0; k < times; ++k) {
            if (kind == FUNCTION) dereferencefun(descriptor(cell));
            releaseblock(cell->Function.shape_pointer);
            releaseblock(cell->Function.data_pointer);
        }
        break;
    }
}

// Whether the last release of a block must visit its cells: nested values,
// octonion blocks and handles are flagged on the descriptor; the names of
// named constants are known only to their cells, unless the block is marked
// plain.
bool lastreleasevisitscells(const pointer* pp) {
    if (pp->type_details & OWNINGKINDS) return true;
    if (blockmark(pp->data_pointer) == PLAINBLOCK) return false;
    const data* cell = pp->data_pointer;
    for (const data* end = cell + pp->elements; cell != end; ++cell)
        if (cell->head.subdetail & NAMED) return true;
    return false;
}

// Drops the cells of a block for `times` holders, and returns the nested
// holder of the deepest one, which the caller walks next and then releases,
// for `times` holders of its own: every cell of the block that holds it, for
// each holder of the block (as referenceblock takes them). `holders`: the
// block's count (cells is a whole block).
pointer* dropblock(data* cells, uint32_t n, bool last, int32_t& times, int32_t holders) {
    data* deepest = deepestnested(cells, n);
    pointer* next = deepest ? nestedholder(deepest) : nullptr;
    nestedcopies<dropnested> copies(holders);
    int32_t held = 0;
    try {
        for (data* cell = cells, *end = cells + n; cell != end; ++cell) {
            pointer* nested = nestedholder(cell);
            if (nested && nested == next) ++held;
            else if (nested) copies.add(nested, times);
            else dropcell(cell, last, times);
        }
    } catch (...) {
        copies.flush();  // what came before a cell that jumps is given back
        throw;
    }
    copies.flush();
    if (next) times = holdersof(held, times);
    return next;
}

// Drops `times` holders' references on pp (a descriptor that is not itself
// counted) and returns the nested holder left for the caller's loop, which
// it walks for `times` holders: the last holders of a block are split into
// the shared ones, walked here, and the last one, left as one.
pointer* dropone(pointer* pp, int32_t& times) {
    if (!pp->data_pointer) {
        releaseblock(pp->shape_pointer, times);
        return nullptr;
    }
    pointer* next = nullptr;
    const int32_t count = blockcount(pp->data_pointer);
    if (count < 0) {  // permanent: nothing inside is visited
        releaseblock(pp->shape_pointer, times);
        return nullptr;
    }
    if (count > times) {
        // Shared: the references these copies took on the nested values, and
        // the name of a scalar's cell, on which every copy of the scalar
        // takes a reference of its own (referencepoint).
        if (pp->rank == SCALAR && ownsname(pp->data_pointer)) releaseblock(nameslot(pp->data_pointer), times);
        int32_t walk = times;
        if (pp->rank >= SCALAR && walksintocells(pp))
            next = dropblock(pp->data_pointer, pp->rank == SCALAR ? 1 : pp->elements, false, walk, count);
        releaseblock(pp->data_pointer, times);
        releaseblock(pp->shape_pointer, times);
        times = walk;
        return next;
    }
    if (times > 1) {
        dereferencepoint(pp, times - 1);
        times = 1;
    }
    switch (pp->rank) {
    case FUNCTION:
        dereferencefun(pp);
        return nullptr;
    case ADDRESS: case VARIABLE: case LABEL:
        // A copy of a name cell holds no count on the table it names.
        if (pp->type_details & ISLOCAL) break;
        releaseblock(pp->shape_pointer);
        releasevaluecell(pp->data_pointer);
        return nullptr;
    case LOCAL_VARIABLE: case LOCAL_ADDRESS: case OPERATOR:
        break;
    case SCALAR:
        // A character or a number without a name owns nothing: the scalars
        // of every program's constants and of an interpreted loop.
        if (!ownsnothing(pp->data_pointer))
            next = dropblock(pp->data_pointer, 1, true, times, blockcount(pp->data_pointer));  // the name included
        break;
    default:
        if (lastreleasevisitscells(pp))
            next = dropblock(pp->data_pointer, pp->elements, true, times, blockcount(pp->data_pointer));
        break;
    }
    releaseblock(pp->shape_pointer);
    releaseblock(pp->data_pointer);
    return next;
}

}  // namespace

void referencepoint(pointer* pp, int32_t times) {
    while (pp) pp = referenceone(pp, times);
}

// Walks pp for `times` holders and then, in a loop, the deepest nested value
// of each, releasing each nested holder once its value is walked.
void dereferencepoint(pointer* pp, int32_t times) {
    pointer* holder = nullptr;
    while (pp) {
        const int32_t walked = times;  // the holders of pp, which hold its holder
        pointer* next = dropone(pp, times);
        releaseblock(holder, walked);
        holder = pp = next;
    }
}

void referencedata(pointer* pp) {
    if (pp->data_pointer) referencedataelems(pp->data_pointer, pp->elements);
}

void referencedataelems(data* cell, uint32_t n, int32_t times) {
    pointer* next = referenceblock(cell, n, times, 0);
    referencepoint(next, times);
}

void dereferencedata(pointer* pp) {
    if (pp->data_pointer) dereferencedataelems(pp->data_pointer, pp->elements);
}

void dereferencedataelems(data* cell, uint32_t n) {
    if (blockcount(cell) < 0) return;  // a permanent block's cells hold for good (referenceone)
    const bool last = blockcount(cell) == 1;
    int32_t times = 1;
    pointer* holder = dropblock(cell, n, last, times, blockcount(cell));
    dereferencepoint(holder, times);
    releaseblock(holder, times);
    if (!last) releaseblock(cell);  // shared: drop this holder's reference too
}

void releasecell(data* cell) {
    dropcell(cell, true, 1);
}
