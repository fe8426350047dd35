// unbuilt.cpp: the operations that are not built yet.
//
// Each is a weak definition that reports error 993 (not implemented) and jumps
// to the innermost recovery point, leaving its operands where they are. The
// source that builds an operation defines it for real and so replaces the weak
// one at link time; the machine never needs to know which are built.
#include "exception.h"
#include "operators.h"

// Keeps the program linkable by giving the operations below a fallback body under the same symbol
// a real definition would have. Most stubs follow one path: exception receives the error number,
// the address of a stack pointer and pc, and then errorjump abandons the stub. The report has to
// come first, because nothing after the jump runs. The stubs differ in how the stack pointer
// reaches them, by value or by address, and the last three have signatures of their own. C++
// encodes parameter types in the linker symbol, so a real definition replaces a stub only when
// those types match exactly.
#define QUENTH_UNBUILT __attribute__((weak))

// In this group sp arrives by value, so &sp is the address of the stub's own copy, taken because
// exception is handed a pointer to a stack pointer. A change made through it would not reach the
// caller's variable, and the address is dead once the stub is left. The third parameter is unnamed
// because nothing reads it, yet it must stay, being part of the symbol that a real definition has
// to match.
QUENTH_UNBUILT void conjugate(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void negative(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void signum(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void direction(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void reciprocal(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void magnitude(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void flooring(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void ceiling(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void Truncate(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void exponential(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void naturallog(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void pitimes(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void factorial(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
// The capital is needed: lower-case not is an operator token in C++ and cannot name a function.
QUENTH_UNBUILT void Not(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void boolean(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void logical(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void probably(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void contradiction(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void isboolean(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void islogical(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void isbinary(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void isnumber(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void iscartesian(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void ispolar(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void roll(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void Random(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void binary(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void number(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void polar(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void rad(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void deg(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
QUENTH_UNBUILT void cartesian(pointer* sp, pointer* pc, pointer*) { exception(993, &sp, pc); errorjump(-1); }
// From here to decapsulate the stack pointer arrives by address and spp is passed on as it is.
// Here exception gets the caller's own variable rather than a copy, so anything written through it
// would still be seen after the stub is gone. Changing one of these to take a plain pointer* would
// declare a different overload.
QUENTH_UNBUILT void add(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void subtract(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void multiply(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void divide(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void residue(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void minimum(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void maximum(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void power(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void logarithm(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void circular(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void binomial(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
// And and Or need their capitals for the same reason as Not; nand and nor are ordinary
// identifiers.
QUENTH_UNBUILT void And(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void Or(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void nand(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void nor(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void strongand(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void strongor(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void strongnand(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void strongnor(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void identical(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void notidentical(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void less(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void notgreater(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void equivalent(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void notless(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void greater(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void notequivalent(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
// Suppose an object file on the link line defines reduce with these three parameter types: the
// linker takes that body and drops this one without a duplicate-symbol error. Inside a static
// library the same definition may never be pulled in, since a weak definition already satisfies
// the reference.
QUENTH_UNBUILT void reduce(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void reducelastaxis(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void interval(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void enascii(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void deascii(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void encapsulate(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
QUENTH_UNBUILT void decapsulate(pointer** spp, pointer* pc, pointer*) { exception(993, spp, pc); errorjump(-1); }
// Unlike its neighbours this stub does not call errorjump: once exception returns, the caller
// receives 1 and carries on from there, so the result has to be looked at. Here pc is the third
// parameter, not the second, and no stack pointer is passed to exception.
QUENTH_UNBUILT int reshape(pointer*, pointer*, pointer* pc) { exception(993, nullptr, pc); return 1; }
// Neither a stack pointer nor pc is handed to exception, so the report carries only the number
// 993. No return statement follows although a pointer is promised; this is valid only because
// errorjump does not come back. If it ever could, a return value would be needed here.
QUENTH_UNBUILT pointer* monadiceach(pointer*, symtabs*, pointer*, pointer*, pointer*, pointer*, pointer*, unsigned) { exception(993, nullptr, nullptr); errorjump(-1); }
// Shares the parameter list of monadiceach and depends in the same way on errorjump not returning.
QUENTH_UNBUILT pointer* mask(pointer*, symtabs*, pointer*, pointer*, pointer*, pointer*, pointer*, unsigned) { exception(993, nullptr, nullptr); errorjump(-1); }
