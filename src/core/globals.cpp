// globals.cpp: the definitions of the globals that globals.h declares.
#include "core/globals.h"

// Gives the shared globals their one storage; static zeroing leaves unset contexts with a null
// entry in variables, which main's clean-up loop tests to skip them.
pointer* stacktop;
double operations;
uint64_t operators;
pointer summation;
data* scalaricus;

symbols* memory[MAXCONTEXTS];
symtabs* variables[MAXCONTEXTS];
pointer quads[MAXCONTEXTS][NUMOFQUADS];
pointer stack[MAXCONTEXTS][MAXSTACK];
pointer* stacktops[MAXCONTEXTS];
pointer instructions[MAXCONTEXTS][MAXINSTRUCTIONS];

unsigned char timing;
unsigned char performance;
unsigned char processor_performance;
unsigned MHz;
unsigned char opstime;
unsigned char just_summary;
// The one option that starts on: file access stays restricted unless -u clears it to 0.
unsigned char constraindirectories = 1;

double tval;
double prevtime;
double duration;
