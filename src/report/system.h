// system.h: the version, build, internals and timing reports.
//
// Main prints the banner (version) at start-up unless quiet and for -v, the
// build line (system_architecture) for -v and the internals report for -vv;
// the machine calls writetime at the end of a top-level run under -t. None of
// them jumps, except version and system_architecture when storage is exhausted
// (error 27 through exceptionjump).
#ifndef QUENTH_REPORT_SYSTEM_H
#define QUENTH_REPORT_SYSTEM_H

// The banner: "\n\n-- Quenth 0.6 version n0.1 [build 2733]  --\n\n" and the
// notice line. A new plain (malloc) allocation: the caller prints it and keeps
// or frees it.
char* version();

// The build line: "<build system> at <date> <time> with\n <compiler command
// line>", the facts compiled in when this file was built. A new plain
// allocation, as for version.
char* system_architecture();

// The internals report of -vv on standard output: record sizes, element
// precisions, the host's integer sizes and the number limits.
void internals();

// The elapsed-time line of -t on standard output: the time from prevtime to
// now (to tval as it stands when -p has just refreshed it), then prevtime =
// tval = now. rank: a cell kind, -10 ... 1; token: an instruction token for an
// OPERATOR rank, or -1 for the plain line the machine writes.
void writetime(int rank, int token);

// The wall clock in seconds (seconds + microseconds / 1000000.0), the time
// stamp that tval and prevtime hold.
double wallclock();

// writetime reads and sets the time stamps `tval` and `prevtime` and reads the
// -p switch `performance` (core/globals.h).

// The names of the cell kinds, indexed by rank + 10: "END" for -10 ... "ARRAY"
// for 1.
extern const char* const Ranks[12];

#endif
