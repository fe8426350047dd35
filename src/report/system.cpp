// system.cpp: the version, build, internals and timing reports.
#include "report/system.h"

#include <sys/time.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/globals.h"
#include "core/structures.h"
#include "core/tokens.h"
#include "report/VERSION.h"
#include "report/exception.h"

// The build facts come from the build system; a build without them still
// reports something.
#if __has_include("buildfacts.h")
#include "buildfacts.h"
#endif
#ifndef QUENTH_BUILD_SYSTEM
#define QUENTH_BUILD_SYSTEM "an unknown build system"
#endif
#ifndef QUENTH_BUILD_DATE
// The fallback must expand to a string literal, as __DATE__ does, because system_architecture
// joins date, space and time by placing literals side by side; a variable here would not compile.
#define QUENTH_BUILD_DATE __DATE__
#endif
#ifndef QUENTH_BUILD_TIME
#define QUENTH_BUILD_TIME __TIME__
#endif
#ifndef QUENTH_COMPILE_LINE
#define QUENTH_COMPILE_LINE "an unknown compiler command"
#endif

// Order is meaningful: writetime picks the name at rank + 10, so rank -6 gives index 4,
// "OPERATOR". The extern declaration in the header gives this const array external linkage.
const char* const Ranks[12] = {
    "END",   "LOCAL VARIABLE", "LOCAL ADDRESS", "ADDRESS", "OPERATOR", "FUNCTION",
    "VARIABLE", "LABEL", "UNUSED", "INVALID", "SCALAR", "ARRAY",
};

namespace {

// A new plain allocation holding the formatted text.
__attribute__((format(printf, 1, 2))) char* format(const char* form, ...) {
    // Formatting runs twice: the first pass writes nothing and only measures the text. It uses up
    // the argument list, so the list is restarted before the second pass.
    va_list arguments;
    va_start(arguments, form);
    int length = std::vsnprintf(nullptr, 0, form, arguments);
    va_end(arguments);
    // The extra byte holds the terminator: a text of 3 characters takes 4 bytes, an empty one
    // takes 1.
    char* text = static_cast<char*>(std::malloc(length > 0 ? length + 1 : 1));
    // The first va_end has already run and no storage is held, so leaving here loses nothing.
    if (!text) exceptionjump(27);
    va_start(arguments, form);
    std::vsnprintf(text, length + 1, form, arguments);
    va_end(arguments);
    return text;
}

}  // namespace

double wallclock() {
    // This is the settable system clock, not a monotonic one, so a later stamp can be smaller than
    // an earlier one; writetime allows for that.
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1000000.0;
}

char* version() {
    return format("\n\n-- %s version %s [build %d] %s --\n\n%s\n\n", QUENTH_PRODUCT, QUENTH_VERSION,
                  QUENTH_BUILD, "", QUENTH_NOTICE);
}

char* system_architecture() {
    return format("%s at %s with\n %s", QUENTH_BUILD_SYSTEM, QUENTH_BUILD_DATE " " QUENTH_BUILD_TIME,
                  QUENTH_COMPILE_LINE);
}

void internals() {
    std::printf("Structure sizes:\n\n");
    std::printf("\t data element (common size): %d\n", static_cast<int>(sizeof(data)));
    std::printf("\t ascii: %d\n", static_cast<int>(sizeof(ascii)));
    std::printf("\t unicode: %d\n", static_cast<int>(sizeof(unicode)));
    std::printf("\t integer: %d\n", static_cast<int>(sizeof(integr)));
    std::printf("\t real: %d\n", static_cast<int>(sizeof(real)));
    std::printf("\t complex: %d\n", static_cast<int>(sizeof(complex)));
    std::printf("\t quaternion: %d\n", static_cast<int>(sizeof(quaternion)));
    std::printf("\t octonion: %d\n", static_cast<int>(sizeof(octonion)));
    std::printf("\t file: %d\n", static_cast<int>(sizeof(a_file)));
    std::printf("\t continuation: %d\n", static_cast<int>(sizeof(continuation)));
    std::printf("\t subarray: %d\n", static_cast<int>(sizeof(subarray)));
    std::printf("\t filler: %d\n", static_cast<int>(sizeof(filler)));

    std::printf("\nIndividual element sizes (precisions):\n\n");
    // Unlike the sizes above, these are written-in numbers, not sizeof results, so they do not
    // follow a change of element type.
    std::printf("\t character: %d\n", 1);
    std::printf("\t integer: %d\n", 4);
    std::printf("\t real: %d\n", 8);
    std::printf("\t complex: %d\n", 16);
    std::printf("\t quaternion: %d\n", 32);
    std::printf("\t octonion: %d\n", 64);
    std::printf("\n");

    std::printf("Computer internal integer sizes:\n\n");
    std::printf("\t unsigned char: %d\n", static_cast<int>(sizeof(unsigned char)));
    std::printf("\t unsigned short int: %d\n", static_cast<int>(sizeof(unsigned short)));
    std::printf("\t unsigned int: %d\n", static_cast<int>(sizeof(unsigned int)));
    std::printf("\t unsigned long int: %ld\n", static_cast<long>(sizeof(unsigned long)));
    std::printf("\n(All sizes are in bytes.)\n");
    std::printf("\n");

    std::printf("Computer implementation precision data:\n\n");
    std::printf("\tGreatest INTEGER value = %ld\n\n", static_cast<long>(MAXLONG));
    // This is 2^53 - 1; up to here a double holds each integer exactly. It has 16 digits, hence
    // the precision of 16 in the format.
    std::printf("\tGreatest integer REAL value = %.16lg\n", 9007199254740991.0);
    std::printf("\tREAL value precision = %.16lg\n", 1e-15);
    std::printf("\t\tprecision in decimal numbers = %lg digits\n", 15.59);
    std::printf("\n\n");
}

void writetime(int rank, int token) {
    // The stamp is taken before any output, so the time spent printing this report is not counted.
    if (!performance) tval = wallclock();
    std::printf("\n--> ");
    // Whole microseconds, unsigned and 64 bits wide, so that long runs still
    // count; the stamps are rounded, not cut, because a stamp of some 1.7e9
    // seconds carries only a fraction of a microsecond of precision.
    double elapsed = tval - prevtime;
    // If the clock was set back, the difference is negative and is reported as 0 rather than
    // wrapping to a huge unsigned value.
    unsigned long micros = elapsed > 0.0 ? static_cast<unsigned long>(std::llround(elapsed * 1e6)) : 0;
    // Fields are minutes, seconds, milliseconds and microseconds: 75.25 seconds is 75250000
    // micros, shown as 01.15 250mS 000uS. Minutes are not carried into hours.
    std::printf("\t\xe4t = %.2ld.%.2ld %.3ldmS %.3lduS", static_cast<long>(micros / 60000000),
                static_cast<long>(micros / 1000000 % 60), static_cast<long>(micros / 1000 % 1000),
                static_cast<long>(micros % 1000));
    if (token == -1) {
        std::printf("\n");
    } else {
        // A rank outside the table prints an empty name instead of reading past the array.
        std::printf("\n\n%s:  ", rank >= -10 && rank <= 1 ? Ranks[rank + 10] : "");
        if (rank == OPERATOR && token >= 0 && token < NUMBER_OF_TOKENS)
            std::printf("%s", Instructions[token]);
    }
    // The clock is read again after printing, so the next interval starts without this report's
    // own output time.
    tval = wallclock();
    prevtime = tval;
}
