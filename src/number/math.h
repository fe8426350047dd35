// math.h: the number kernel.
//
// Conversions of complex numbers, quaternions and octonions between the
// cartesian form (components) and the polar, hyperspherical form (magnitude,
// then the angles in radians); the signs that order hypercomplex values; the
// contradiction measures of truth-degree vectors; the real factorial, the
// complex factorial and the binomial coefficients.
//
// The kernels never report: `factor`, `gammax` and `binom` leave 0 or an error
// number (36, 40, 130) in the global `aplerr`, and the caller decides. Every
// conversion may be called with the same record as result and argument.
#ifndef QUENTH_NUMBER_MATH_H
#define QUENTH_NUMBER_MATH_H

#include "core/structures.h"

extern int aplerr;

// Cartesian to polar and back. The int results carry no information.
int polarcomplex(complex_number* resultp, complex_number* arg);
int cartesiancomplex(complex_number* resultp, complex_number* arg);
int polarquat(quaternion_number* resultp, quaternion_number* arg);
int cartesianquat(quaternion_number* resultp, quaternion_number* arg);
int polarocto(octonion* resultp, octonion* argp);
int cartesianocto(octonion* resultp, octonion* argp);

// -1.0, 0.0 or 1.0: the sign of the first component that is not 0.
double csgnquat(double r, double i, double j, double k);
double csgnocto(double r, double i, double j, double k, double l, double m, double n, double o);

// Contradiction of the truth degrees of a COMPLEX, QUATERNION or OCTONION
// element cell (0: balanced, 1: all 0 or all 1).
double contradict_c(data* cell);
double contradict_q(data* cell);
double contradict_o(data* cell);

// The Euclidean norm of n components, their squares summed in order. Where
// that sum overflows or underflows although the norm itself is representable,
// the components are first scaled by a power of two, so that 1e200i1e200 has
// the magnitude 1.414213562e200; every other norm is the plain square root.
double magnitudeof(const double* x, int n);

// n! (gamma of n + 1); aplerr 36 for a negative integer.
double factor(double n);
// a!b = b! / (a! (b - a)!); aplerr 40 for unsupported values.
double binom(double a, double b);
// The factorial of the complex *carg into *cans (lf0 != 0: the value; 0: its
// logarithm); aplerr 130 near a pole, or as factor leaves it for a real.
void gammax(double* carg, double* cans, int lf0, double QuadCT);
// The complex binomial coefficient of a and b into *result.
void binomC(complex_number* addp, complex_number* addvp, complex_number* result, double QuadCT);
// A quiet NaN.
double NaN();

#endif
