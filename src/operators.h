// operators.h: every operation that the machine calls.
//
// Monadic scalar functions take the top of the stack, the current instruction
// cell (for reports only) and the calling level's row of system-variable cells,
// and rewrite the top descriptor in place. Dyadic scalar functions, the
// reductions, INTERVAL, the converters and GROUP take the address of the stack
// pointer: a dyadic function's right argument is the top, its left argument the
// cell below; the result replaces the left argument and the stack pointer is
// lowered by one cell. Their errors are reported through `exception` and end in
// a jump to the innermost recovery point. RESHAPE returns 0 when done and 1
// after reporting an error. EACH and MASK re-enter the machine one level deeper
// and return the new stack pointer.
//
// The C++ keywords `not`, `and` and `or` are spelled Not, And and Or.
#ifndef QUENTH_OPERATORS_H
#define QUENTH_OPERATORS_H

#include <cstdint>

#include "structures.h"

// The 32 monadic scalar functions.
void conjugate(pointer* sp, pointer* pc, pointer* quads);
void negative(pointer* sp, pointer* pc, pointer* quads);
void signum(pointer* sp, pointer* pc, pointer* quads);
void direction(pointer* sp, pointer* pc, pointer* quads);
void reciprocal(pointer* sp, pointer* pc, pointer* quads);
void magnitude(pointer* sp, pointer* pc, pointer* quads);
void flooring(pointer* sp, pointer* pc, pointer* quads);
void ceiling(pointer* sp, pointer* pc, pointer* quads);
void Truncate(pointer* sp, pointer* pc, pointer* quads);
void exponential(pointer* sp, pointer* pc, pointer* quads);
void naturallog(pointer* sp, pointer* pc, pointer* quads);
void pitimes(pointer* sp, pointer* pc, pointer* quads);
void factorial(pointer* sp, pointer* pc, pointer* quads);
void Not(pointer* sp, pointer* pc, pointer* quads);
void boolean(pointer* sp, pointer* pc, pointer* quads);
void logical(pointer* sp, pointer* pc, pointer* quads);
void probably(pointer* sp, pointer* pc, pointer* quads);
void contradiction(pointer* sp, pointer* pc, pointer* quads);
void isboolean(pointer* sp, pointer* pc, pointer* quads);
void islogical(pointer* sp, pointer* pc, pointer* quads);
void isbinary(pointer* sp, pointer* pc, pointer* quads);
void isnumber(pointer* sp, pointer* pc, pointer* quads);
void iscartesian(pointer* sp, pointer* pc, pointer* quads);
void ispolar(pointer* sp, pointer* pc, pointer* quads);
void roll(pointer* sp, pointer* pc, pointer* quads);
void Random(pointer* sp, pointer* pc, pointer* quads);
void binary(pointer* sp, pointer* pc, pointer* quads);
void number(pointer* sp, pointer* pc, pointer* quads);
void polar(pointer* sp, pointer* pc, pointer* quads);
void rad(pointer* sp, pointer* pc, pointer* quads);
void deg(pointer* sp, pointer* pc, pointer* quads);
void cartesian(pointer* sp, pointer* pc, pointer* quads);

// The dyadic scalar functions, CIRCULAR among them.
void add(pointer** spp, pointer* pc, pointer* quads);
void subtract(pointer** spp, pointer* pc, pointer* quads);
void multiply(pointer** spp, pointer* pc, pointer* quads);
void divide(pointer** spp, pointer* pc, pointer* quads);
void residue(pointer** spp, pointer* pc, pointer* quads);
void minimum(pointer** spp, pointer* pc, pointer* quads);
void maximum(pointer** spp, pointer* pc, pointer* quads);
void power(pointer** spp, pointer* pc, pointer* quads);
void logarithm(pointer** spp, pointer* pc, pointer* quads);
void circular(pointer** spp, pointer* pc, pointer* quads);
void binomial(pointer** spp, pointer* pc, pointer* quads);
void And(pointer** spp, pointer* pc, pointer* quads);
void Or(pointer** spp, pointer* pc, pointer* quads);
void nand(pointer** spp, pointer* pc, pointer* quads);
void nor(pointer** spp, pointer* pc, pointer* quads);
void strongand(pointer** spp, pointer* pc, pointer* quads);
void strongor(pointer** spp, pointer* pc, pointer* quads);
void strongnand(pointer** spp, pointer* pc, pointer* quads);
void strongnor(pointer** spp, pointer* pc, pointer* quads);
void identical(pointer** spp, pointer* pc, pointer* quads);
void notidentical(pointer** spp, pointer* pc, pointer* quads);
void less(pointer** spp, pointer* pc, pointer* quads);
void notgreater(pointer** spp, pointer* pc, pointer* quads);
void equivalent(pointer** spp, pointer* pc, pointer* quads);
void notless(pointer** spp, pointer* pc, pointer* quads);
void greater(pointer** spp, pointer* pc, pointer* quads);
void notequivalent(pointer** spp, pointer* pc, pointer* quads);

// Reductions, INTERVAL, the converters and GROUP.
void reduce(pointer** spp, pointer* pc, pointer* quads);
void reducelastaxis(pointer** spp, pointer* pc, pointer* quads);
void interval(pointer** spp, pointer* pc, pointer* quads);
void enascii(pointer** spp, pointer* pc, pointer* quads);
void deascii(pointer** spp, pointer* pc, pointer* quads);
void encapsulate(pointer** spp, pointer* pc, pointer* quads);
void decapsulate(pointer** spp, pointer* pc, pointer* quads);
void group(pointer** spp, pointer* pc, pointer* quads);

// RESHAPE: left the value, right the shape; 0 when done, 1 after an error.
int reshape(pointer* left, pointer* right, pointer* pc);

// CATENATE, COMPRESS, COMPRESSLASTAXIS, REPLICATE and DEAL: left argument
// below the top, right argument on top, the result in the left slot; 0 when
// done, 1 after reporting an error with both operands kept.
int catenate(pointer** spp, pointer* pc, pointer* quads);
int compress(pointer** spp, pointer* pc, pointer* quads);
int compresslastaxis(pointer** spp, pointer* pc, pointer* quads);
int replicate(pointer** spp, pointer* pc, pointer* quads);
int deal(pointer** spp, pointer* pc, pointer* quads);

// ENLIST and MATCH support.
unsigned enlist1(pointer* newp, pointer* point, unsigned sum);
data* enlist2(data* to, data* from, unsigned elems);
matchstruct match(pointer* addp, pointer* addvp);
unsigned char exactmatch(pointer* addp, pointer* addvp);

// EACH and MASK: function is the caller's copy of the function value.
pointer* monadiceach(pointer* function, symtabs* variables, pointer* frame, pointer* subframe,
                     pointer* sp, pointer* pc, pointer* quads, unsigned level);
pointer* mask(pointer* function, symtabs* variables, pointer* frame, pointer* subframe,
              pointer* sp, pointer* pc, pointer* quads, unsigned level);

#endif
