// rings.cpp: the watched cells and the trial over them (see rings.h).
#include "storage/rings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "core/tokens.h"
#include "report/exception.h"
#include "storage/references.h"
#include "storage/resultrecords.h"
#include "storage/symtab.h"

namespace {

// The cells watched, each with the count the watch holds on it. The set is
// never destroyed, so that what it holds stays reachable to the very end of
// the process.
std::unordered_set<pointer*>& watching() {
    static auto* const cells = new std::unordered_set<pointer*>;
    return *cells;
}

// Whether a value can hold a block that holds its cell again: a function's
// code, an address's cell, or a nested value, which may hold either.
bool mayclosering(const pointer* value) {
    if (!value->data_pointer) return false;
    switch (value->rank) {
    case FUNCTION:
        return true;
    case ADDRESS: case VARIABLE: case LABEL:
        return !(value->type_details & ISLOCAL);
    default:
        return value->rank >= SCALAR && (value->type_details & STRUCTURED);
    }
}

bool insidearray(const void* place, const void* first, size_t bytes) {
    auto at = reinterpret_cast<uintptr_t>(place), from = reinterpret_cast<uintptr_t>(first);
    return at >= from && at < from + bytes;
}

// The stack cells of locals and the system variables are not counted blocks.
bool countedcell(const pointer* cell) {
    if (insidearray(cell, stack, sizeof stack) || insidearray(cell, quads, sizeof quads)) return false;
    return blockcount(cell) > 0;
}

bool globaltable(const void* table) {
    for (symbols* global : memory)
        if (global && global == table) return true;
    return false;
}

// Whether cell is the value cell of the global name `name`: its table holds
// it as long as the name is known.
bool globalcell(const void* cell, const char* name) {
    if (!name) return false;
    for (symbols* global : memory) {
        if (!global) continue;
        const symbols* symbol = checkhash(global, name);
        if (symbol && symbol->address == cell) return true;
    }
    return false;
}

/* The trial. Its blocks are value cells, code blocks and the tables that are
 * no context's global table; each is entered once, with the counts found on
 * it so far. */

// A result is the value cell of a remembered result, reached from the code
// block that remembered it: the table's count on the cell is the block's.
enum class kind : uint8_t { cell, code, table, result };

struct block {
    kind what;
    bool live = false;      // held from outside, or by a block that is
    bool entered = false;   // its holds were followed
    bool watched = false;   // a root, whose watch holds one count
    bool remembered = false; // a remembered result's cell, its table's count held by a code block of the trial
    int64_t held = 0;       // the counts the blocks of the trial hold on it
};

// Counts past any a block can have (an int32) stay there.
constexpr int64_t MOSTHELD = int64_t(1) << 40;

int64_t heldby(int64_t holders, int64_t cells) {
    return holders > MOSTHELD / cells ? MOSTHELD : std::min(holders * cells, MOSTHELD);
}

class trial {
public:
    // Steps (cells looked at, values entered) a trial may take before it
    // gives up: a few milliseconds.
    static constexpr long BUDGET = long(1) << 22;

    bool abandoned = false;

    // Follows every watched cell and everything they hold.
    void gather(const std::unordered_set<pointer*>& roots) {
        for (pointer* root : roots) {
            reach(kind::cell, root, 0, nullptr);
            auto found = blocks.find(root);
            if (found != blocks.end()) found->second.watched = true;
        }
        while (!pending.empty() && !abandoned) {
            const void* next = pending.back();
            pending.pop_back();
            block& entry = blocks.at(next);
            entry.entered = true;
            follow(next, entry.what, [this](kind what, const void* held, int64_t times, const char* name) {
                reach(what, held, times, name);
            });
        }
    }

    // Marks live every block held from outside (the watch's own count is the
    // trial's), and everything a live block holds.
    void judge() {
        std::vector<const void*> live;
        for (auto& [address, entry] : blocks) {
            const int64_t outside =
                blockcount(address) - entry.held - (entry.watched ? 1 : 0) - (entry.remembered ? 1 : 0);
            if (outside < 0) {  // more counts explained than it has: trust none of them
                abandoned = true;
                return;
            }
            if (outside > 0 || !entry.entered) entry.live = true;
            if (entry.live) live.push_back(address);
        }
        while (!live.empty()) {
            const void* next = live.back();
            live.pop_back();
            block& entry = blocks.at(next);
            if (!entry.entered) continue;
            follow(next, entry.what, [&](kind, const void* held, int64_t, const char*) {
                auto found = blocks.find(held);
                if (found != blocks.end() && !found->second.live) {
                    found->second.live = true;
                    live.push_back(held);
                }
            });
        }
    }

    // The cells of the rings found.
    std::vector<pointer*> deadcells() const {
        std::vector<pointer*> dead;
        for (const auto& [address, entry] : blocks)
            if (!entry.live && entry.what == kind::cell)
                dead.push_back(static_cast<pointer*>(const_cast<void*>(address)));
        return dead;
    }

    // Whether the value of a watched cell held any block of the trial.
    bool holdsany(const pointer* cell) const { return holders.count(cell) != 0; }

    // Every block reached, in the order reached: the block that reached one
    // comes before it (the watched cells first).
    const std::vector<const void*>& reached() const { return order; }
    const block& about(const void* address) const { return blocks.at(address); }

private:
    std::unordered_map<const void*, block> blocks;
    std::vector<const void*> order;
    std::vector<const void*> pending;
    std::unordered_set<const void*> holders;  // the cells whose values hold a code block or a cell
    long steps = BUDGET;

    bool step(long count = 1) {
        steps -= count;
        if (steps < 0) abandoned = true;
        return !abandoned;
    }

    void reach(kind what, const void* address, int64_t times, const char* name) {
        if (!address || blockcount(address) <= 0) return;  // a permanent block is held for good
        if (what == kind::table && globaltable(address)) return;
        const bool result = what == kind::result;
        if (result) what = kind::cell;
        auto [found, fresh] = blocks.try_emplace(address, block{what});
        block& entry = found->second;
        if (entry.what != what) {  // one block of two kinds: the trial misreads something
            abandoned = true;
            return;
        }
        entry.held = std::min(entry.held + times, MOSTHELD);
        entry.remembered = entry.remembered || result;  // one count, however many blocks remembered it
        if (!fresh) return;
        order.push_back(address);
        if (what == kind::cell && globalcell(address, name)) return;  // live, and not entered
        pending.push_back(address);
    }

    template <typename Visit>
    void follow(const void* address, kind what, Visit&& visit) {
        switch (what) {
        case kind::cell: {
            const pointer* cell = static_cast<const pointer*>(address);
            bool any = false;
            value(cell, 1, [&](kind heldkind, const void* held, int64_t times, const char* name) {
                any = true;
                visit(heldkind, held, times, name);
            });
            if (any) holders.insert(cell);
            return;
        }
        case kind::code:
            code(static_cast<const pointer*>(address), visit);
            return;
        case kind::table:
            table(static_cast<const symbols*>(address), visit);
            return;
        case kind::result:
            return;  // reach enters it as a cell
        }
    }

    // What `times` holders of a value hold through it: the code block of a
    // function, the cell of an address, and so on down every nested value,
    // each held as often as there are ways down to it (the reference walks
    // take a count for every one). A block's cells that hold one nested value
    // are counted together, so that a value shared at every level is entered
    // once a level.
    template <typename Visit>
    void value(const pointer* top, int64_t times, Visit&& visit) {
        std::vector<std::pair<const pointer*, int64_t>> work{{top, times}};
        std::vector<const pointer*> nested;
        while (!work.empty() && step()) {
            auto [pp, holders] = work.back();
            work.pop_back();
            if (!pp->data_pointer) continue;
            switch (pp->rank) {
            case FUNCTION:
                visit(kind::code, pp->data_pointer, holders, nullptr);
                continue;
            case ADDRESS: case VARIABLE: case LABEL:
                if (!(pp->type_details & ISLOCAL))
                    visit(kind::cell, pp->data_pointer, holders, reinterpret_cast<const char*>(pp->shape_pointer));
                continue;
            default:
                break;
            }
            // As referencepoint walks them.
            if (pp->rank < SCALAR || !walksintocells(pp)) continue;
            const uint32_t n = pp->rank == SCALAR ? 1 : pp->elements;
            if (!step(n)) return;
            nested.clear();
            for (const data* cell = pp->data_pointer, *end = cell + n; cell != end; ++cell)
                if (cell->head.type == SUBARRAY && cell->Subarray.pointer)
                    nested.push_back(static_cast<const pointer*>(cell->Subarray.pointer));
            std::sort(nested.begin(), nested.end());
            for (size_t first = 0; first < nested.size();) {
                size_t last = first;
                while (last < nested.size() && nested[last] == nested[first]) ++last;
                if (blockcount(nested[first]) > 0)
                    work.emplace_back(nested[first], heldby(holders, int64_t(last - first)));
                first = last;
            }
        }
    }

    // What a code block holds, cell by cell as its release gives back: a
    // nested definition's code, the table of its end and of every name cell,
    // the value cell a name cell is bound to, and the constants; and the cells
    // of the results it remembered, which its release forgets.
    template <typename Visit>
    void code(const pointer* header, Visit&& visit) {
        const pointer* cell = header + 1;
        for (; cell->type_details != END && step(); ++cell) {
            switch (cell->rank) {
            case FUNCTION:
                visit(kind::code, cell->data_pointer, 1, nullptr);
                break;
            case OPERATOR:
                if (cell->element.operator_.verb == FUNCTIONEND)
                    visit(kind::table, cell->Named_Union.ConText, 1, nullptr);
                break;
            case ADDRESS: case VARIABLE: case LABEL:
                visit(kind::cell, cell->data_pointer, 1, reinterpret_cast<const char*>(cell->shape_pointer));
                visit(kind::table, cell->Named_Union.ConText, 1, nullptr);
                break;
            case LOCAL_VARIABLE: case LOCAL_ADDRESS: case UNUSED: case INVALID:
                break;
            default:
                value(cell, 1, visit);
                break;
            }
        }
        if (cell->type_details == END && cell->shape_pointer)
            for (pointer* result : rememberedcells(cell)) visit(kind::result, result, 0, nullptr);
    }

    // The value cells of a table's symbols, one count each, as its last
    // release gives them back.
    template <typename Visit>
    void table(const symbols* head, Visit&& visit) {
        if (isbintab(head)) {
            std::vector<const symbols*> nodes;
            if (head->right) nodes.push_back(head->right);
            while (!nodes.empty() && step()) {
                const symbols* node = nodes.back();
                nodes.pop_back();
                if (node->address) visit(kind::cell, node->address, 1, nullptr);
                if (node->left) nodes.push_back(node->left);
                if (node->right) nodes.push_back(node->right);
            }
            return;
        }
        if (!step(HASHBUCKETS)) return;
        for (uint32_t bucket = 0; bucket < HASHBUCKETS; ++bucket)
            for (const symbols* node = &head[bucket]; node; node = node->right)
                if (node->address) visit(kind::cell, node->address, 1, nullptr);
    }
};

// Stops watching a cell: the watch's count goes, and with the last count the
// value it holds.
void unwatch(pointer* cell) {
    data* field = reinterpret_cast<data*>(cell);
    releasevaluecell(field);
}

/* The survey of the last trial that gave nothing back.
 *
 * A trial is a function of what it reads: the watched cells, the count of
 * every block it reaches, and, of every block it enters, what follow reads
 * there (a cell's descriptor, with the nested values under it, which nothing
 * changes while the cell holds them; a code block's bindings, functions,
 * constants and remembered results; a table's symbols). The survey keeps
 * all of that but the nested values, which a cell's own descriptor stands
 * for; while none of it has changed, and no cell has been newly watched or
 * stored into by SET, ASSIGN or RESULT, a trial would find what the last one
 * found, and none is made. So a program that leaves a ring alone pays for the
 * few blocks of its survey, not for the values that the ring holds.
 *
 * The survey is read in the order the trial reached the blocks, and stops at
 * the first change: each block is read only after the block that reached it
 * is found unchanged and so still holds it. */

struct seenblock {
    const void* address;
    kind what;
    bool entered;
    int32_t count;
    size_t first, last;  // what follow read, in survey::words
};

// What follow reads of an entered block, as words.
void readblock(kind what, const void* address, std::vector<uintptr_t>& words) {
    auto word = [&](const void* p) { words.push_back(reinterpret_cast<uintptr_t>(p)); };
    switch (what) {
    case kind::cell: case kind::result: {
        uintptr_t cell[sizeof(pointer) / sizeof(uintptr_t)];
        static_assert(sizeof cell == sizeof(pointer));
        std::memcpy(cell, address, sizeof cell);
        words.insert(words.end(), std::begin(cell), std::end(cell));
        return;
    }
    case kind::code: {
        const pointer* cell = static_cast<const pointer*>(address) + 1;
        for (; cell->type_details != END; ++cell) {
            words.push_back(static_cast<uintptr_t>(cell->rank));
            word(cell->data_pointer);
            word(cell->Named_Union.ConText);
        }
        word(cell->shape_pointer);
        if (cell->shape_pointer)
            for (pointer* result : rememberedcells(cell)) word(result);
        return;
    }
    case kind::table: {
        const symbols* head = static_cast<const symbols*>(address);
        if (isbintab(head)) {
            std::vector<const symbols*> nodes;
            if (head->right) nodes.push_back(head->right);
            while (!nodes.empty()) {
                const symbols* node = nodes.back();
                nodes.pop_back();
                word(node);
                word(node->address);
                if (node->left) nodes.push_back(node->left);
                if (node->right) nodes.push_back(node->right);
            }
            return;
        }
        for (uint32_t bucket = 0; bucket < HASHBUCKETS; ++bucket)
            for (const symbols* node = &head[bucket]; node; node = node->right) {
                word(node);
                word(node->address);
            }
        return;
    }
    }
}

class survey {
public:
    // Keeps what the trial read: only of one that gave nothing back, so that
    // what it read is still there.
    void take(const trial& rings) {
        forget();
        for (const void* address : rings.reached()) {
            const block& entry = rings.about(address);
            seenblock seen{address, entry.what, entry.entered, blockcount(address), words.size(), 0};
            if (entry.entered) {
                readblock(entry.what, address, words);
                if (entry.what == kind::cell) cells.insert(static_cast<const pointer*>(address));
            }
            seen.last = words.size();
            blocks.push_back(seen);
        }
        valid = true;
    }

    void forget() {
        valid = false;
        blocks.clear();
        words.clear();
        cells.clear();
    }

    // A cell newly watched or stored into.
    void stored(const pointer* cell, bool watched) {
        if (valid && (watched || cells.count(cell))) forget();
    }

    // Whether a trial now would read what the last one read.
    bool unchanged() {
        if (!valid) return false;
        for (const seenblock& seen : blocks) {
            if (blockcount(seen.address) != seen.count) return false;
            if (!seen.entered) continue;
            scratch.clear();
            readblock(seen.what, seen.address, scratch);
            if (scratch.size() != seen.last - seen.first ||
                !std::equal(scratch.begin(), scratch.end(), words.begin() + static_cast<std::ptrdiff_t>(seen.first)))
                return false;
        }
        return true;
    }

private:
    bool valid = false;
    std::vector<seenblock> blocks;
    std::vector<uintptr_t> words, scratch;
    std::unordered_set<const pointer*> cells;  // the cells it entered
};

size_t trials = 0;

// Never destroyed, as the watched cells.
survey& lastsurvey() {
    static auto* const last = new survey;
    return *last;
}

}  // namespace

void watchring(pointer* cell, const char* name) {
    lastsurvey().stored(cell, false);
    if (!cell || !mayclosering(cell) || !countedcell(cell) || globalcell(cell, name)) return;
    try {
        if (watching().insert(cell).second) {
            holdblock(cell);
            lastsurvey().stored(cell, true);
        }
    } catch (const std::bad_alloc&) {
        // not watched: a ring through it would keep its storage, nothing worse
    }
}

void collectrings() {
    std::unordered_set<pointer*>& roots = watching();
    survey& last = lastsurvey();
    if (roots.empty()) {
        last.forget();
        return;
    }
    std::vector<pointer*> dead, dropped;
    std::vector<pointer> values;
    try {
        if (last.unchanged()) return;
        ++trials;
        trial rings;
        rings.gather(roots);
        if (!rings.abandoned) rings.judge();
        if (!rings.abandoned) {
            dead = rings.deadcells();
            values.reserve(dead.size());
            for (pointer* root : roots)
                if (!rings.holdsany(root)) dropped.push_back(root);
        }
        // A trial that gives nothing back is made again only once something
        // it read has changed; one that gives back changes what it read.
        if (dead.empty() && dropped.empty())
            last.take(rings);
        else
            last.forget();
    } catch (const std::bad_alloc&) {
        last.forget();
        return;  // no room for the trial: the rings wait for the next one
    }
    // Every dead cell's value comes out before any is released, so that no
    // release frees a cell whose value is still to come out; each value then
    // gives back the counts it holds, and the rings fall apart by their counts.
    for (pointer* cell : dead) {
        values.push_back(*cell);
        *cell = pointer{};
        cell->rank = ADDRESS;
    }
    for (pointer& value : values) {
        try {
            dereferencepoint(&value);
        } catch (const ErrorJump&) {
            // a cell of unknown kind was reported; the other values still go
        }
    }
    // A dead cell, and one whose value holds no block a ring needs, is watched
    // no more; a dead one that nothing else holds goes with the watch.
    for (pointer* cell : dead)
        if (roots.erase(cell)) unwatch(cell);
    for (pointer* cell : dropped)
        if (roots.erase(cell)) {
            try {
                unwatch(cell);
            } catch (const ErrorJump&) {
            }
        }
}

size_t watchedcells() { return watching().size(); }

size_t trialsmade() { return trials; }
