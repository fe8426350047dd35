// machine.cpp: placeholder until the machine is written.
#include "machine.h"

#include "COMMON.h"

pointer* stacktop;
double operations;
unsigned long operators;
pointer summation;
data* scalaricus;

pointer* machine(pointer*, symtabs*, pointer*, pointer*, pointer* stack, pointer*, unsigned) { return stack; }
