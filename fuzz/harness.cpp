// harness.cpp: the fuzzing entry point.
//
// One input is a program text. It is compiled and run program by program at
// machine level 0, exactly as the main loop (main.cpp) does with standard
// input, and afterwards the interpreter is put back into its start-up state:
// the stack dropped, every global name given back, #IO and #CT restored, the
// flags cleared, the recycled blocks given back to the allocator. Each input
// therefore runs as if it were the first, and a finding reproduces from its
// input alone. An input that leaves storage behind is checked for leaks by
// the harness itself (see leftstorage).
//
// The outside world is kept small. The path check stays on and, while an
// input runs, the working directory is a scratch directory of the process's
// own, emptied after every input (between inputs the directory libFuzzer was
// started in is back, for its corpus and artifact paths); standard input is
// /dev/null, so INPUT and WAIT read an end of input.
// A program that legitimately runs long (a LOOP of 10^9 passes, a long SLEEP)
// is ended after the run limit by the interrupt a user would send: a timer
// sets the pending interrupt, which the machine raises at its next safe point
// ("User interrupt", error exit at level 0). A compilation takes no
// interrupt, and builds a constant of a million cells or of forty levels
// whole, which the instrumentation makes slow; when the limit passes while
// the compiler runs, the harness refuses it storage instead, as exhausted
// storage would (error 27 abandons the compilation). What runs past
// libFuzzer's -timeout then is a real hang.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/diagnostic.h"
#include "core/globals.h"
#include "frontend/fill.h"
#include "machine/machine.h"
#include "report/exception.h"
#include "report/system.h"
#include "storage/references.h"
#include "storage/resultrecords.h"
#include "storage/rings.h"
#include "storage/symtab.h"

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

namespace {

// The address sanitizer's settings for every run of the harness, a campaign
// or the replay of one input. They are read when the process starts, so the
// harness starts itself again once with them in ASAN_OPTIONS (after what the
// caller gave, which they override):
//   allow_user_segv_handler=0  the interpreter's own fault handler would turn
//                              a wild access into error -1011 and go on; the
//                              harness wants the sanitizer's report instead
//   max_allocation_size_mb     a larger request fails as exhausted storage
//                              (27), which allocator_may_return_null (set by
//                              storage/blocks.cpp) makes of a failed request
const char SETTINGS[] = "allow_user_segv_handler=0:allocator_may_return_null=1:max_allocation_size_mb=32";

void settings(char** argv) {
    const char* given = std::getenv("ASAN_OPTIONS");
    if (given && std::strstr(given, SETTINGS)) return;
    std::string options = given ? std::string(given) + ":" + SETTINGS : SETTINGS;
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    execv("/proc/self/exe", argv);
    std::perror("execv");
    std::exit(1);
}

// The run limit in microseconds; QUENTH_FUZZ_RUNLIMIT_MS (or, finer,
// QUENTH_FUZZ_RUNLIMIT_US) sets another for a replay, so that a finding whose
// interrupt came at one point of its run can be met again by trying the
// limits around it.
long runlimit() {
    static const long limit = [] {
        const char* micro = std::getenv("QUENTH_FUZZ_RUNLIMIT_US");
        const char* milli = std::getenv("QUENTH_FUZZ_RUNLIMIT_MS");
        long value = micro ? std::atol(micro) : milli ? 1000 * std::atol(milli) : 0;
        return value > 0 ? value : 25000L;
    }();
    return limit;
}

pointer* sp = &stack[0][0];
pointer pristineio, pristinect;  // #IO and #CT as start-up made them
timer_t runtimer;
volatile sig_atomic_t expired;  // the input ran out of time: run no more of its programs
char scratch[] = "/tmp/quenth-fuzz-XXXXXX";
int scratchdirectory = -1, startdirectory = -1;  // open descriptors of both

// The harness's own leak check, in place of libFuzzer's (run it with
// -detect_leaks=0): libFuzzer takes every input that makes more than it gives
// back for a leak suspect, runs it again, scans the whole heap, and after a
// thousand suspects stops checking for the rest of the process. The
// interpreter keeps for good the blocks of a value held more often than a
// count holds (a constant reshaped at every level of a deep nesting), and
// inputs that make such values are common enough in a corpus to end leak
// detection within minutes and fill the heap that every scan walks. The
// harness counts the requests and releases of storage while an input runs,
// asks the interpreter whether any block was kept, and leaves those inputs
// out; LeakSanitizer's check at the end of the process still covers them.
std::atomic<long> mallocs, frees;
std::atomic<bool> counting;
long leakchecks, keptinputs;  // inputs checked; inputs that kept blocks for good

void countmalloc(const volatile void*, size_t) {
    if (counting.load(std::memory_order_relaxed)) mallocs.fetch_add(1, std::memory_order_relaxed);
}

void countfree(const volatile void*) {
    if (counting.load(std::memory_order_relaxed)) frees.fetch_add(1, std::memory_order_relaxed);
}

// QUENTH_FUZZ_STATS names a file that gets a line of the harness's counts at
// the end of the process (libFuzzer has closed standard error by then).
void writestats() {
    const char* path = std::getenv("QUENTH_FUZZ_STATS");
    if (!path) return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "pid %d leak checks %ld inputs that kept blocks %ld kept blocks %zu\n",
                     static_cast<int>(getpid()), leakchecks, keptinputs, keptblocks());
        std::fclose(file);
    }
}

void armtimer(long microseconds) {
    itimerspec when{};
    when.it_value.tv_sec = microseconds / 1000000;
    when.it_value.tv_nsec = (microseconds % 1000000) * 1000L;
    timer_settime(runtimer, 0, &when, nullptr);
}

// The run limit has passed. A compilation that is still running has its next
// request for counted storage refused, and so every millisecond until the
// compiler returns: a request refused where the compiler recovers from it
// does not end the compilation.
void interruptrun(int) {
    expired = 1;
    interrupt_pending = SIGINT;
    if (!compiling()) return;
    refusecompilation(true);
    armtimer(1000);
}

// The timer's signal goes to this thread, the one that runs the inputs, so
// that it also cuts short a nanosleep of SLEEP.
void setuptimer() {
    struct sigaction action{};
    action.sa_handler = interruptrun;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR2, &action, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGUSR2;
    event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
    if (timer_create(CLOCK_MONOTONIC, &event, &runtimer) != 0) {
        std::perror("timer_create");
        std::exit(1);
    }
}

// Context 0 as main sets it up.
void setupcontext() {
    scalaricus = static_cast<data*>(getblock(sizeof(data)));
    makepermanent(scalaricus);
    memory[0] = makehashtab();
    variables[0] = makemeaning(memory[0]);
    setupsystemvariables(quads[0]);
    stack[0][0] = pointer{};
    stacktops[0] = &stack[0][MAXSTACK - 1];
    summation = pointer{};
    summation.rank = SCALAR;
    summation.type_details = ISSCALAR;
    summation.elements = 1;
    initinstrlens();
    // The harness's own references keep the start-up values alive and shared,
    // so that no program changes their blocks in place.
    pristineio = quads[0][QUADIO];
    pristinect = quads[0][QUADCT];
    referencepoint(&pristineio);
    referencepoint(&pristinect);
}

// The buckets that hold a name: a read of every bucket head, the harness's
// largest cost per input, so its loads are left unchecked (the interpreter's
// own code is what the sanitizer is there for).
__attribute__((no_sanitize("address"))) const std::vector<uint32_t>& usedbuckets(const symbols* table) {
    static std::vector<uint32_t> used;
    used.clear();
    for (uint32_t bucket = 0; bucket < HASHBUCKETS; ++bucket)
        if (table[bucket].name && *table[bucket].name) used.push_back(bucket);
    return used;
}

// Gives back every global name: first the remembered results, whose
// forgetting takes names out of the table (as the interpreter does at its
// end), then every value (a function's code may hold addresses of other
// names' value cells), each taken out of its cell before it goes, then the
// value cells, the names and the chain nodes, leaving each bucket as
// makehashtab made it.
void wipenames(symbols* table) {
    releasememos();
    const std::vector<uint32_t>& used = usedbuckets(table);
    for (uint32_t bucket : used) {
        for (symbols* node = &table[bucket]; node && node->name && *node->name; node = node->right) {
            if (!node->address) continue;
            pointer value = *node->address;
            *node->address = pointer{};
            node->address->rank = ADDRESS;
            dereferencepoint(&value);
        }
    }
    for (uint32_t bucket : used) {
        symbols* head = &table[bucket];
        symbols* node = head;
        while (node) {
            symbols* next = node->right;
            if (node->name && *node->name) {
                releaseblock(node->address);
                releaseblock(node->name);
            }
            if (node != head) freeblock(node);
            node = next;
        }
        *head = symbols{};
    }
}

void restore(pointer* cell, const pointer& pristine) {
    if (cell->data_pointer == pristine.data_pointer && cell->type_details == pristine.type_details) return;
    dereferencepoint(cell);
    *cell = pristine;
    referencepoint(cell);
}

// Empties the scratch directory: the path check keeps every file a program
// makes inside it, and no instruction makes directories.
void emptyscratch() {
    static DIR* directory = opendir(".");
    if (!directory) return;
    rewinddir(directory);
    while (dirent* entry = readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        unlink(entry->d_name);
    }
}

void enter(int directory) {
    if (fchdir(directory) != 0) {
        std::perror("fchdir");
        std::abort();
    }
}

void resetcontext() {
    while (sp > &stack[0][0]) dropreference(sp--);
    wipenames(memory[0]);
    collectrings();  // the rings that the names held
    restore(&quads[0][QUADIO], pristineio);
    restore(&quads[0][QUADCT], pristinect);
    endprocess = 0;
    A_Problem = 0;
    interrupt_pending = 0;
    violations = 0;
    stepping = 0;
    PrintOut = 0;
    quenth_op = 0;
    // Recycled blocks would carry an input's storage into the next one, and
    // libFuzzer takes every input that frees less than it made for a leak
    // suspect, run again and checked over the whole heap.
    trimblocks();
    emptyscratch();
}

void removescratch() {
    {
        std::string command = scratch;
        if (DIR* directory = opendir(scratch)) {
            while (dirent* entry = readdir(directory)) {
                if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, ".."))
                    unlink((command + "/" + entry->d_name).c_str());
            }
            closedir(directory);
        }
        rmdir(scratch);
    }
}

}  // namespace

// SLEEP's pauses pass at once: waiting tells nothing of the interpreter, and
// a mutated input full of SLEEPs would otherwise spend the run limit asleep.
// Defined here, the harness's nanosleep takes the C library's place for the
// whole process (the interpreter calls no other sleep).
extern "C" int nanosleep(const timespec*, timespec* left) {
    if (left) *left = timespec{};
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    settings(*argv);
    if (!mkdtemp(scratch) || (scratchdirectory = open(scratch, O_RDONLY | O_DIRECTORY)) < 0 ||
        (startdirectory = open(".", O_RDONLY | O_DIRECTORY)) < 0) {
        std::perror("scratch directory");
        std::exit(1);
    }
    std::atexit(removescratch);
    std::atexit(writestats);
    __sanitizer_install_malloc_and_free_hooks(countmalloc, countfree);
    if (!std::freopen("/dev/null", "r", stdin)) {
        std::perror("/dev/null");
        std::exit(1);
    }
    constraindirectories = 1;
    setuptimer();
    setupcontext();
    return 0;
}

namespace {

// Runs one input and puts the interpreter back into its start-up state.
void runinput(const uint8_t* bytes, size_t size) {
    // fmemopen reads from a private copy: the input itself is read-only.
    std::string text(reinterpret_cast<const char*>(bytes), size);
    FILE* input = fmemopen(text.data(), text.size(), "r");
    if (!input) return;
    static char buffer[BUFSIZ];  // the stream's buffer, rather than one allocated per input
    setvbuf(input, buffer, _IOFBF, sizeof buffer);
    pointer* program = instructions[0];
    pointer* bottom = &stack[0][1];
    enter(scratchdirectory);
    expired = 0;
    armtimer(runlimit());
    tval = prevtime = wallclock();
    while (!endprocess && !expired) {
        int32_t count = fill(program, variables[0], quads[0], input, nullptr, NORMAL);
        operators = operations = 0;
        stacktop = stacktops[0];
        if (lastprogram(program, count, input)) {
            endprogram(program);
            break;
        }
        if (count > 0) sp = machine(program, variables[0], bottom, bottom, sp, quads[0], 0);
        endprogram(program);
    }
    armtimer(0);
    refusecompilation(false);  // one armed that no compilation met
    expired = 0;
    std::fclose(input);
    std::fflush(stdout);
    resetcontext();
    enter(startdirectory);
}

// Whether a run of the input left storage behind: more requests than
// releases, and no block kept for good (a value held more often than a count
// holds, which the interpreter keeps by design).
bool leftstorage(const uint8_t* bytes, size_t size) {
    const size_t kept = keptblocks();
    mallocs = frees = 0;
    counting = true;
    runinput(bytes, size);
    counting = false;
    if (keptblocks() != kept) {
        ++keptinputs;
        return false;
    }
    return mallocs > frees;
}

}  // namespace

// An input that leaves storage behind twice running is looked at by
// LeakSanitizer; the first run may only have filled a table that the
// interpreter makes once. A leak found is reported and ends the process as a
// crash, so that libFuzzer keeps the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0 || !leftstorage(bytes, size) || !leftstorage(bytes, size)) return 0;
    ++leakchecks;
    if (__lsan_do_recoverable_leak_check()) {
        std::fputs("harness: the input leaked storage\n", stderr);
        std::abort();
    }
    return 0;
}
