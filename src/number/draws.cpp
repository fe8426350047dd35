// draws.cpp: the random realisation of a truth degree.
#include "number/draws.h"

// A draw equal to p would decide neither way: the generator is asked again.
int32_t PROBABLE_R(double p) {
    p = clampunit(p);
    if (p == 0.0) return 0;
    if (p == 1.0) return 1;
    double r;
    do r = monadicdraw() / LARGESTDRAW;
    while (r == p);
    return r < p ? 1 : 0;
}
