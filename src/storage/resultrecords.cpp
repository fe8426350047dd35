// resultrecords.cpp: the record of the results each code block remembered,
// by the text cache of the block: what the release of a code block, the end
// of the session and the ring collector forget or visit through it.
#include "storage/resultrecords.h"

#include <cstring>
#include <functional>
#include <new>
#include <set>
#include <unordered_map>

#include "report/exception.h"
#include "storage/references.h"
#include "storage/symtab.h"

// A remembered result's symbol, forgotten as its kind of table forgets:
// an AVL symbol by forgetbin, a hash symbol by forgethash.
void forgetentry(symbols* entry) {
    if (inavltable(entry))
        forgetbin(entry);
    else
        forgethash(entry);
}

namespace {

/* The record of remembered keys. A key is held by a reference of its own, so
 * that forgetting the entry does not free the text the record compares. */

struct memokey {
    symbols* table;
    char* name;
    bool operator<(const memokey& other) const {
        if (table != other.table) return std::less<symbols*>()(table, other.table);
        return std::strcmp(name, other.name) < 0;
    }
};

using memokeys = std::set<memokey>;

// By the text cache block of the code block that remembered them.
std::unordered_map<const void*, memokeys>& records() {
    static std::unordered_map<const void*, memokeys> byblock;
    return byblock;
}

// Forgets the entries of a record taken out of the map: forgetting a value can
// release another code block, whose own record is then forgotten in turn.
void forgetall(memokeys& keys) {
    for (const memokey& key : keys) {
        if (symbols* entry = checkhash(key.table, key.name)) forgetentry(entry);
        char* name = key.name;
        releaseblock(name);
    }
}

}  // namespace

void record(const void* cache, symbols* table, char* key) {
    try {
        auto [place, added] = records()[cache].insert(memokey{table, key});
        (void)place;
        if (added) holdblock(key);
    } catch (const std::bad_alloc&) {
        exceptionjump(27);
    }
}

void releasetextcache(pointer* end) {
    auto& byblock = records();
    auto found = byblock.find(end->shape_pointer);
    if (found != byblock.end()) {
        memokeys keys = std::move(found->second);
        byblock.erase(found);
        forgetall(keys);
    }
    releaseblock(end->shape_pointer);
    end->shape_pointer = nullptr;
}

void releasememos() {
    auto& byblock = records();
    while (!byblock.empty()) {
        memokeys keys = std::move(byblock.begin()->second);
        byblock.erase(byblock.begin());
        forgetall(keys);
    }
}

std::vector<pointer*> rememberedcells(const pointer* end) {
    std::vector<pointer*> cells;
    auto found = records().find(end->shape_pointer);
    if (found == records().end()) return cells;
    for (const memokey& key : found->second)
        if (symbols* entry = checkhash(key.table, key.name); entry && entry->address) cells.push_back(entry->address);
    return cells;
}
