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
//
// Also here: the small pieces that the kernel's formulas and the element
// rules of the scalar functions share (pi, the tests of a negligible part
// and a rounded zero, the angle and the logarithm of a complex number).
#ifndef QUENTH_NUMBER_MATH_H
#define QUENTH_NUMBER_MATH_H

#include <cfloat>
#include <cmath>

#include "core/structures.h"

/* The pieces of the element formulas. */

inline constexpr double PI = 3.141592653589793;

// A value lost beside 1.0 (from -2^-54 to 2^-53, never a NaN).
inline bool negligible(double x) { return x + 1.0 == 1.0; }

// An imaginary part y that counts as none beside the real part x: negligible
// beside 1.0 and also lost when added to |x| (a NaN or infinite x takes any
// negligible y), so that it is rounding noise next to the real axis whatever
// the size of x, while the small parts of a small number still count.
inline bool negligiblebeside(double y, double x) {
    return negligible(y) && !(std::fabs(x) + std::fabs(y) > std::fabs(x));
}

// A sine or a cosine this small is the rounding of an exact zero.
inline double zeroed(double x) { return std::fabs(x) < 1e-15 ? 0.0 : x; }

// The sine of x, 0 where it is the rounding of an exact zero: below 1e-15
// beside a nonzero multiple of pi. Beside 0 the sine is x itself and stays,
// but for a zero, which is +0 as zeroed makes it.
inline double sineof(double x) {
    const double s = std::sin(x);
    return std::fabs(x) < 1.0 && s != 0.0 ? s : zeroed(s);
}

// The angle of x + yi: beside the real axis, pi on its negative side (never
// -pi) and 0 elsewhere, a NaN x included.
inline double angleof(double x, double y) {
    return negligiblebeside(y, x) ? (x < 0.0 ? PI : 0.0) : std::atan2(y, x);
}

// The Euclidean norm of n components, their squares summed in order. Where
// that sum overflows or underflows although the norm itself is representable,
// the components are first scaled by a power of two, so that 1e200i1e200 has
// the magnitude 1.414213562e200; every other norm is the plain square root.
double magnitudeof(const double* x, int n);

inline double magnitudeof(double x, double y) {
    const double sum = x * x + y * y;
    if (sum >= DBL_MIN && sum <= DBL_MAX) [[likely]]
        return std::sqrt(sum);
    const double parts[2] = {x, y};
    return magnitudeof(parts, 2);
}

// The natural logarithm of x + yi: log |z| (the squares added in this order,
// then the root, scaled where the squares leave the range) and the angle.
inline complex_number complexlog(double x, double y) { return {std::log(magnitudeof(x, y)), angleof(x, y)}; }
inline complex_number complexlog(const complex_number& z) { return complexlog(z.real, z.imaginary); }

/* The kernel. */

// The error channel of the kernels: 0, or 36, 40, 130 as above.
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

// n! (gamma of n + 1); aplerr 36 for a negative integer.
double factor(double n);
// a!b = b! / (a! (b - a)!); aplerr 40 for unsupported values. A negative
// whole a or b - a (b not whole) gives 0; where a factorial leaves the range
// of doubles, the coefficient comes from the logarithms of the factorials.
double binom(double a, double b);
// The factorial of the complex *carg into *cans (lf0 != 0: the value; 0: its
// logarithm); aplerr 130 near a pole, or as factor leaves it for a real.
void gammax(double* carg, double* cans, int lf0, double QuadCT);
// The complex binomial coefficient of a and b into *result; from the
// logarithms of the factorials where one of them leaves the range of doubles.
void binomC(complex_number* addp, complex_number* addvp, complex_number* result, double QuadCT);
// A quiet NaN.
double NaN();

#endif
