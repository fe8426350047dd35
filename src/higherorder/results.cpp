// results.cpp: RESULT and REEVALUATE: the text cache of a function, the key of
// a call, and the run that remembers its result (the record of what each code
// block remembered is storage/resultrecords.cpp).
//
// With the function on top and its n arguments below it:
//
//   before:   ... | a1 ... an | f
//   run:      ... | r1 ... rk                   (the function's own run)
//   after:    ... | r                           (remembered when k is 1 and r is
//                                                not drawn at random)
//
// RESULT gives a remembered r without running f; REEVALUATE always runs it and
// renews what is remembered. The run is a nested call of the machine one level
// deeper (functionruns.h), so that the instruction can look at what it left.
#include <cstring>

#include "core/globals.h"
#include "core/operationtable.h"
#include "machine/machine.h"
#include "report/exception.h"
#include "higherorder/functionruns.h"
#include "storage/compact.h"
#include "storage/references.h"
#include "storage/resultrecords.h"
#include "storage/rings.h"
#include "storage/symtab.h"

namespace {

/* The key. */

struct keytext {
    char* space = nullptr;
    size_t all = 0;
    size_t pos = 0;
    keytext() = default;
    keytext(const keytext&) = delete;
    keytext& operator=(const keytext&) = delete;
    ~keytext() {
        if (space) freeblock(space);
    }
    void append(const char* text, size_t length) {
        if (!space || pos + length + 1 > all) {
            size_t size = (pos + length + 1) * 2;
            char* larger = static_cast<char*>(getblock(size));
            if (space) {
                std::memcpy(larger, space, pos);
                freeblock(space);
            }
            space = larger;
            all = size;
        }
        std::memcpy(space + pos, text, length);
        pos += length;
        space[pos] = '\0';
    }
};

// The function's key text (keytext1), from its cache in the END cell, made
// there when missing.
const char* functiontext(const pointer& function, uint32_t* length) {
    pointer* end = reinterpret_cast<pointer*>(function.data_pointer) + function.elements;
    if (!end->shape_pointer) {
        keytext text;
        text.pos = keytext1(function, 0, &text.space, &text.all, 0);
        const uint32_t L = static_cast<uint32_t>(text.pos);
        char* cache = static_cast<char*>(getblock(size_t(L) + 9));
        const uint32_t zero = 0;
        std::memcpy(cache, &zero, 4);
        std::memcpy(cache + 4, &L, 4);
        std::memcpy(cache + 8, text.space, L);
        cache[8 + L] = '\0';
        end->shape_pointer = reinterpret_cast<data*>(cache);
    }
    const char* cache = reinterpret_cast<const char*>(end->shape_pointer);
    std::memcpy(length, cache + 4, 4);
    return cache + 8;
}

// The key of a call: each argument's key text with its length in front, so
// that no two lists of arguments run together alike ('a' 'bc' and 'ab' 'c'),
// then the function's. A counted string, or null when it would not tell
// calls apart: the texts hold a NUL (a character 0), which would cut the name
// short, or a cell the compact text cannot spell ("??? ", a file handle among
// them). Such a call is run and nothing is remembered.
char* makekey(const pointer* first, long n, const pointer& function) {
    keytext key;
    for (long i = 0; i < n; ++i) {
        keytext argument;
        argument.pos = keytext1(first[i], 0, &argument.space, &argument.all, 0);
        char length[COMPACTNUMBER];
        key.append(length, static_cast<size_t>(itox(length, static_cast<int32_t>(argument.pos))));
        key.append(":", 1);
        key.append(argument.space, argument.pos);
    }
    uint32_t length;
    const char* text = functiontext(function, &length);
    key.append(text, length);
    if (std::memchr(key.space, '\0', key.pos) || std::strstr(key.space, "??? ")) return nullptr;
    char* finished = static_cast<char*>(resizeblock(key.space, key.pos + 1));
    key.space = nullptr;
    return finished;
}

// The entry of key in table, made (undefined) when missing. The caller keeps
// its own reference on key.
symbols* entryfor(symbols* table, char* key) {
    if (symbols* entry = checkhash(table, key)) return entry;
    holdblock(key);  // the one the new symbol takes
    symbols* entry = hashtab(table, key);
    if (entry->name != key) releaseblock(key);
    return entry;
}

// A result that can be remembered: the address of a local points into the
// stack and would outlive the frame it points at.
bool rememberable(const pointer* result) {
    return result->type_details != END && !(result->rank == ADDRESS && (result->type_details & ISLOCAL));
}

cell_outcomes memocall(level_state* running, pointer* pc, bool renew) {
    pointer* top = running->sp;
    if (top->rank != FUNCTION) {
        exception(975, &running->sp, pc);
        return FAILED;
    }
    const long n = top->element.function.arguments;
    if (n < 0) return callfunction(running, pc, CALLFORM);  // neadic: an ordinary call
    if (!top->data_pointer || top->elements < 1) {
        exception(991, &running->sp, pc);
        return FAILED;
    }
    if (static_cast<long>(top - running->subframe) < n) {
        exception(800, &running->sp, pc);
        return FAILED;
    }
    const long locals = top->element.function.locals;
    pointer* first = top - n;
    if (first + locals + n > stacktop + 2) return stackfull(running, pc);

    // At level 0 a jump out of the run puts the arguments back as they were,
    // their ISPROBABLE marks with them.
    holdoperands(running, first, top - 1);
    char* key = makekey(first, n, *top);  // the stack is as it was if this jumps
    bool probable = false;
    for (pointer* argument = first; argument < top; ++argument) {
        // The flag is the stack descriptor's own: no other holder sees it change.
        if (argument->type_details & ISPROBABLE) probable = true;
        argument->type_details &= ~uint32_t(ISPROBABLE);
    }
    pointer function = *top;
    running->sp = top - 1;
    symbols* table = running->variables->basic_table;
    try {
        if (key && !renew) {
            const pointer* cell = entryfor(table, key)->address;
            if (cell->type_details != END) {
                // Remembered: the copy is taken before the arguments go, since
                // their release may forget entries.
                pointer result = *cell;
                takereference(&result);
                for (pointer* argument = running->sp; argument >= first; --argument) dropreference(argument);
                running->sp = first;
                *first = result;
                if (probable) first->type_details |= ISPROBABLE;
                dropreference(&function);
                releaseblock(key);
                releaseoperands(running);
                return FINISHED;
            }
        } else if (key) {
            entryfor(table, key);
        }

        functionrun run(&function, running->variables, running->quads, running->level, pc);
        running->sp = first - 1;  // the cells from first up are the run's
        bool failed;
        pointer* after = run.run(first, unsigned(n), &failed);
        running->sp = after;
        if (opstime) running->starttime += duration;
        running->ops = operations;

        if (key) {
            // The run may have changed the table: the entry is found by its key.
            // A run that took its error exit is not remembered, whatever it left.
            if (!failed && after == first && !(after->type_details & ISPROBABLE) && rememberable(after)) {
                pointer* cell = entryfor(table, key)->address;
                record(reinterpret_cast<pointer*>(function.data_pointer)[function.elements].shape_pointer, table, key);
                pointer old = *cell;
                *cell = *after;
                takereference(cell);
                dropreference(&old);
                watchring(cell, nullptr);  // a result that holds the function closes a ring
            } else if (symbols* entry = checkhash(table, key)) {
                forgetentry(entry);
            }
        }
        if (after == first && probable) after->type_details |= ISPROBABLE;
    } catch (const ErrorJump&) {
        // An entry made for this call and never given a result goes again.
        if (key)
            if (symbols* entry = checkhash(table, key); entry && entry->address && entry->address->type_details == END)
                forgetentry(entry);
        dropreference(&function);
        releaseblock(key);
        throw;
    }
    dropreference(&function);
    releaseblock(key);
    releaseoperands(running);
    return FINISHED;
}

}  // namespace

cell_outcomes resultof(level_state* running, pointer* pc) { return memocall(running, pc, false); }

cell_outcomes reevaluate(level_state* running, pointer* pc) { return memocall(running, pc, true); }
