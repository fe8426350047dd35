// main.cpp: start-up, options and the main loop of the interpreter.
//
// The options are one-letter switches read from the last argument to the
// first; the first "-" met in that order makes every letter read after it a
// dashed one. Then context 0 is set up (global table, scope chain, #IO and
// #CT, the stack), and the loop compiles one program from standard input,
// runs it at machine level 0 and releases it, until ENDPROCESS or the end of
// the input, or until storage is too short for a compilation even to begin
// (27, and a failure status). Values stay on the stack from program to
// program.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "app/diagnostic.h"
#include "core/globals.h"
#include "core/tokens.h"
#include "frontend/fill.h"
#include "machine/machine.h"
#include "machine/timing.h"
#include "report/exception.h"
#include "report/system.h"
#include "storage/references.h"
#include "storage/resultrecords.h"
#include "storage/symtab.h"

namespace {

double physmem;  // bytes of physical memory, 16 MiB when the system does not tell

// Compilations in a row that storage refused before they read anything, after
// which the interpreter stops: the input is never read again, and nothing
// between them gives storage back.
constexpr unsigned UNREADREFUSALS = 3;

void usage(const char* program) {
    std::printf("Usage: %s", program);
    std::fputs(" -h -v -vv -q -u ", stdout);
    std::fputs("-t -p -pp<arg> ", stdout);
    std::fputs("-i{s} ", stdout);
    std::fputs("\n\n", stdout);
    std::fputs("Where:\n", stdout);
    std::fputs("\t-h \tThis usage message\n", stdout);
    std::fputs("\t-v \tPrint version information.\n", stdout);
    std::fputs("\t-vv \tPrint version and other (possibly) interesting information.\n\n", stdout);
    std::fputs("\t-q \tQuiet, non-interactive mode:\n", stdout);
    std::fputs("\t\tno copyright notice, or any other text,\n", stdout);
    std::fputs("\t\texcept error messages.\n\n", stdout);
    std::fputs("\t-u \tUnconstrain the access to files in directories of higher\n", stdout);
    std::fputs("\t\thierarchical position. Any file the user has permissions\n", stdout);
    std::fputs("\t\tto read/write/append to will be accepted.\n\n", stdout);
    std::fputs("\t-t \tPrint process timing information.\n", stdout);
    std::fputs("\t-p \tPrint performance information.\n", stdout);
    std::fputs("\t-pp<processor speed in MHz>\n", stdout);
    std::fputs("\t\tPrint processor performance information.\n", stdout);
    std::fputs("\t-i \tPrint summary of instruction timings when exiting\n\t\t(if not quiet).\n", stdout);
    std::fputs("\t-is \tPrint just the summary of average operation timings\n\t\twhen exiting (if not quiet).\n",
               stdout);
    std::fputs("\n", stdout);
}

bool alldigits(const char* word) {
    if (!*word) return false;
    for (; *word; ++word)
        if (*word < '0' || *word > '9') return false;
    return true;
}

// Reads the switches; returns only when the interpreter is to start.
void options(int argc, char** argv, bool* quiet) {
    bool dashed = false;
    for (int argument = argc - 1; argument >= 1; --argument) {
        const char* c = argv[argument];
        while (*c) {
            char letter = *c++;
            if (letter == '-') {
                dashed = true;
                continue;
            }
            if (letter == 'i') {  // timing per instruction, with or without a dash
                if (dashed) {
                    if (*c == 's') {
                        just_summary = 1;
                    } else if (*c) {
                        std::fputs("Unrecognized option\n", stdout);
                        std::exit(1);
                    }
                }
                opstime = 1;
                continue;
            }
            if (!dashed) continue;  // u and v too: only -u lifts the path check
            switch (letter) {
            case 'h':
                usage(argv[0]);
                std::exit(0);
            case 'q':
                *quiet = true;
                break;
            case 't':
                timing = 1;
                break;
            case 'u':
                constraindirectories = 0;
                break;
            case 'v': {
                char* banner = version();
                std::printf("%s", banner);
                char* build = system_architecture();
                std::printf("\n Compiled on: %s\n\n\n", build);
                if (*c == 'v') internals();
                std::free(banner);
                std::free(build);
                std::fflush(stdout);
                std::exit(0);
            }
            case 'p':
                if (!*c) {
                    performance = 1;
                } else if (*c == 'p') {
                    ++c;
                    processor_performance = 1;
                    // The speed follows in the same argument (-pp3000) or is
                    // the next one (-pp 3000), which was read before as a
                    // word of digits, and so of no letters.
                    if (!*c && argument + 1 < argc && alldigits(argv[argument + 1])) c = argv[argument + 1];
                    unsigned long speed = 0;
                    while (*c >= '0' && *c <= '9') speed = speed * 10 + static_cast<unsigned long>(*c++ - '0');
                    MHz = static_cast<unsigned>(speed);
                    if (MHz == 0) {
                        std::fputs("Processor speed must be given for -pp option\n", stdout);
                        std::exit(1);
                    }
                } else {
                    std::fputs("Unrecognized option\n", stdout);
                    ++c;
                }
                break;
            default:
                break;
            }
        }
    }
}

// Raises the soft limits of the data segment and of the stack to the hard ones.
void raiselimits() {
    for (int resource : {RLIMIT_DATA, RLIMIT_STACK}) {
        rlimit limit;
        if (getrlimit(resource, &limit) != 0) {
            std::fprintf(stderr, "Cannot set limits: %s\n", std::strerror(errno));
            continue;
        }
        if (limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            setrlimit(resource, &limit);
        }
    }
}

// The time columns of the exit table: per element operation, then its spread.
void printavg(double avg, const char* nano, const char* micro, const char* milli, const char* whole) {
    if (avg < 1e-6)
        std::printf(nano, avg * 1e9);
    else if (avg < 0.001)
        std::printf(micro, avg * 1e6);
    else if (avg < 1.0)
        std::printf(milli, avg * 1000);
    else
        std::printf(whole, avg);
}

void printfigures(double sum_x, double sum_xx, double n) {
    double avg = sum_x / n;
    double sdev = std::sqrt(sum_xx / n - avg * avg);
    if (processor_performance) {
        double cycles = static_cast<double>(MHz) * avg;
        if (cycles < 0.001)
            std::printf("%6.2lf     cy\t", cycles * 1000000);
        else if (cycles < 1.0)
            std::printf("%6.2lf   Kcy\t", cycles * 1000);
        else if (cycles < 1000.0)
            std::printf("%6.2lf  Mcy\t", cycles);
        else
            std::printf("%6.2lf Gcy\t", cycles / 1000);
    }
    printavg(avg, "%7.3lf   nS avg,", "%7.3lf  uS  avg,", "%7.3lf mS   avg,", "%7.3lf S    avg,");
    printavg(sdev, " %7.3lf   nS sdev,", " %7.3lf  uS  sdev,", " %7.3lf mS   sdev,", " %7.3lf S    sdev,");
    std::printf(" n=%.0lf\n", n);
}

// The table of -i and -is: each token's time per element operation.
void timingtable() {
    bool any = false;
    for (int token = 1; token < NUMBER_OF_TOKENS; ++token) any = any || InstructionTiming[token].operations > 0;
    if (!any) return;
    std::fputs("\n\nExecution timing per operation:\n", stdout);
    std::fputs(just_summary ? "-------------------------------\n" : "\n", stdout);
    double total_x = 0, total_xx = 0, total_n = 0;
    for (int token = 1; token < NUMBER_OF_TOKENS; ++token) {
        const t_per_op& record = InstructionTiming[token];
        if (!(record.operations > 0)) continue;
        total_x += record.sum_x;
        total_xx += record.sum_xx;
        total_n += record.operations;
        if (just_summary) continue;
        std::printf("%s:\t", Instructions[token]);
        if (std::strlen(Instructions[token]) <= 6) std::fputs("\t", stdout);
        printfigures(record.sum_x, record.sum_xx, record.operations);
    }
    if (!just_summary) {
        for (int dash = 0; dash < 80; ++dash) std::fputc('-', stdout);
        std::fputs("\n", stdout);
    }
    std::fputs("Summary:\t", stdout);
    printfigures(total_x, total_xx, total_n);
    std::fputs("\t\t\t\t", stdout);
    double rate = 1 / (total_x / total_n);
    if (rate > 1e9)
        std::printf("%7.3lf Gop/S", rate / 1e9);
    else if (rate > 1e6)
        std::printf("%7.3lf  Mop/S", rate / 1e6);
    else if (rate > 1000)
        std::printf("%7.3lf   Kop/S", rate / 1000);
    else
        std::printf("%7.3lf    op/S", rate);
    std::fputs("\n", stdout);
}

// Context 0: the global table and its scope chain, #IO and #CT, the stack.
void setupcontext() {
    memory[0] = makehashtab();
    makepermanent(memory[0]);  // held for good: no count reaches it
    variables[0] = makemeaning(memory[0]);
    setupsystemvariables(quads[0]);
    stack[0][0] = pointer{};  // the bottom mark
    stacktops[0] = &stack[0][MAXSTACK - 1];
}

}  // namespace

int main(int argc, char** argv) {
    setsignalsreading();  // before anything else: an early interrupt must not end the process
    bool quiet = false;
    // Start-up has a recovery point of its own: storage too short for it is
    // reported (27) and the interpreter ends with a failure status.
    volatile bool started = false;
    withrecovery(
        [&] {
            options(argc, argv, &quiet);
            if (!quiet) {
                char* banner = version();
                std::printf("%s", banner);
                std::free(banner);
            }

            scalaricus = static_cast<data*>(getblock(sizeof(data)));
            makepermanent(scalaricus);

            raiselimits();
            long pages = sysconf(_SC_PHYS_PAGES), pagesize = sysconf(_SC_PAGESIZE);
            physmem = static_cast<double>(pages) * static_cast<double>(pagesize);
            if (!(pages > 0 && pagesize > 0 && physmem > 0)) physmem = 16777216.0;
            if (!quiet && physmem != 16777216.0) std::printf("Memory: %lg MiB\n\n", physmem / 1048576.0);

            setupcontext();
            summation = pointer{};
            summation.rank = SCALAR;
            summation.type_details = ISSCALAR;
            summation.elements = 1;
            initinstrlens();
            started = true;
        },
        [](int) {});
    if (!started) {
        std::fflush(stdout);
        return 1;
    }

    pointer* sp = &stack[0][0];
    A_Problem = 0;
    // The first -t or -p report measures from here, not from the clock's origin.
    tval = prevtime = wallclock();
    if (!quiet) exception(0, nullptr, nullptr);

    pointer* program = instructions[0];
    pointer* bottom = &stack[0][1];
    while (!endprocess) {
        // The last program has ended: an interrupt from here on belongs to
        // none, and one that came after its end ends nothing.
        setsignalsreading();
        interrupt_pending = 0;
        A_Problem = 0;
        if (!quiet) {
            std::printf("\n\nQuenth [%d]> ", static_cast<int>(sp - &stack[0][0]));
            std::fflush(stdout);
        }
        int32_t count = fill(program, variables[0], quads[0], stdin, nullptr, NORMAL);
        if (count == 0 && unreadrefusals >= UNREADREFUSALS) {  // 27 reported each time
            std::fflush(stdout);
            return 1;
        }
        setsignalsrunning();
        operators = 0;
        operations = 0;
        stacktop = stacktops[0];
        if (lastprogram(program, count, stdin)) {
            endprocess = 1;  // the end of the input ends the interpreter as ENDPROCESS does
            endprogram(program);
            break;
        }
        if (count > 0) sp = machine(program, variables[0], bottom, bottom, sp, quads[0], 0);
        // The collector of rings takes storage of its own: should none be
        // left, 27 is reported and the next program is read all the same.
        withrecovery([&] { endprogram(program); }, [](int) {});
        std::fflush(stdout);
    }

    if (!quiet && opstime) timingtable();
    if (!quiet) std::printf("\n%s\n", errors(999));
    std::fputs("\n", stdout);
    std::fflush(stdout);
    releasememos();
    for (unsigned context = 0; context < MAXCONTEXTS; ++context) {
        if (!variables[context]) continue;
        symbols* table = variables[context]->symbol_table;
        if (isbintab(table))
            binwipe(table);
        else
            hashwipe(table);
        releaseblock(variables[context]);
    }
    return 0;
}
