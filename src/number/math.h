// math.h: the number kernel.
//
// Conversions of complex numbers, quaternions and octonions between the
// cartesian form (components) and the polar, hyperspherical form (magnitude,
// then the angles in radians); the signs that order hypercomplex values; the
// contradiction measures of truth-degree vectors (components.cpp); the real
// factorial, the complex factorial and the binomial coefficients
// (factorials.cpp).
//
// The kernels never report: `factor`, `gammax` and `binom` leave 0 or an error
// number (36, 40, 130) in the global `aplerr`, and the caller decides. Every
// conversion may be called with the same record as result and argument.
//
// Also here: the small pieces that the kernel's formulas and the element
// rules of the scalar functions share (pi, the test of a rounded zero, the
// angle, norm, direction and logarithm of a hypercomplex number, the sine
// of a norm; components.cpp where they are not inline).
#ifndef QUENTH_NUMBER_MATH_H
#define QUENTH_NUMBER_MATH_H

#include <cfloat>
#include <cmath>

#include "core/structures.h"

/* The pieces of the element formulas. */

inline constexpr double PI = 3.141592653589793;
inline constexpr double LN2 = 0.6931471805599453;

// A sine or a cosine this small is the rounding of an exact zero.
inline double zeroed(double x) { return std::fabs(x) < 1e-15 ? 0.0 : x; }

// The sine s of x, 0 where it is the rounding of an exact zero: below 1e-15
// beside a nonzero multiple of pi. Beside 0 the sine is x itself and stays,
// but for a zero, which is +0 as zeroed makes it.
inline double snappedsine(double s, double x) { return std::fabs(x) < 1.0 && s != 0.0 ? s : zeroed(s); }
inline double sineof(double x) { return snappedsine(std::sin(x), x); }

// The angle of x + yi, in (-pi, pi]. A part that is not zero counts however
// small it is: the sign of y, of 1e-300 as of 1, decides the side of the
// negative real axis. On the axis itself (y zero of either sign) the angle
// is pi on its negative side and 0 elsewhere, a NaN x included.
inline double angleof(double x, double y) {
    return y == 0.0 ? (x < 0.0 ? PI : 0.0) : std::atan2(y, x);
}

// x x exactly, as head + tail, and a + b exactly, as sum + error: the
// pieces of the sums that must keep what their rounding loses.
inline void exactsquare(double x, double& head, double& tail) {
    head = x * x;
    tail = std::fma(x, x, -head);
}

inline void exactsum(double a, double b, double& sum, double& error) {
    sum = a + b;
    const double b1 = sum - a;
    error = (a - (sum - b1)) + (b - b1);
}

// left[0] right[0] + ... + left[n-1] right[n-1] for finite factors, every
// product and every sum exact and the total rounded once (to within a unit
// in its last place): a sum whose terms cancel keeps the digits below their
// rounding, so that rescaling it by a large power of two does not make
// noise out of the lost ones. A product that falls below the normal range
// keeps only the digits the subnormals hold. Slow: for the rare values the
// plain sum would lose.
double exactdot(const double* left, const double* right, int n);

// e^L cos t + i e^L sin t, from L and the cosine and sine of t, for an L
// whose e^L overflows (L finite, or +inf where e^L is known to be finite
// but beyond the range): each part is its cosine or sine times e^(L - k ln
// 2), scaled by 2^k afterwards, so that a part whose value lies within the
// range keeps it beside one that overflows (e^800 times the sine 1e-300 is
// 2.7e47) and a zero cosine or sine gives a zero part, not inf * 0. The
// cosine and the sine may come as mantissas of the exponents cosinescale
// and sinescale (a sine of 1e-400 is 0.586 at the exponent -1328).
complex_number exponentialparts(long double logmodulus, double cosine, double sine, int cosinescale = 0,
                                int sinescale = 0);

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

// The logarithm of the norm of n components. Where the squares leave the
// range of doubles, the log of the norm of the components scaled by 2^-e
// plus e log 2, so that a norm beyond the largest double still has its
// logarithm (710.07 for 1.7e308i1.7e308); where the norm lies near 1, half
// the log1p of the sum of the squares minus 1, that difference formed from
// the exact squares, so that 1i1e-8 keeps its logarithm 5e-17. Elsewhere
// the log of the plain square root.
double logmagnitudeof(const double* x, int n);

inline double logmagnitudeof(double x, double y) {
    const double sum = x * x + y * y;
    if (sum >= DBL_MIN && sum <= DBL_MAX && !(sum > 0.5 && sum < 2.0)) [[likely]]
        return std::log(std::sqrt(sum));
    const double parts[2] = {x, y};
    return logmagnitudeof(parts, 2);
}

// The natural logarithm of x + yi: the logarithm of the magnitude and the angle.
inline complex_number complexlog(double x, double y) { return {logmagnitudeof(x, y), angleof(x, y)}; }
inline complex_number complexlog(const complex_number& z) { return complexlog(z.real, z.imaginary); }

// The n components divided by their norm into unit. The norm is that of the
// components scaled by a power of two, so that the directions of values
// beyond the range of doubles and of subnormal ones lose no digit; a zero
// value divides 0 by 0. unit may be x itself.
void unitof(const double* x, int n, double* unit);

// The sine and cosine of the norm v of n components, and v itself. Where v
// is large, its digits beyond a double decide the sine: v is then the
// largest part's magnitude, exact, plus the rest formed to about 106 bits
// as two doubles, and the sine and cosine come from the angle sums of the
// three; where that rest passes 2^40 (two or more large parts), v is
// formed as a sum of doubles to 2^-64 from the exact sum of the squares.
// A norm beyond the largest double has its sine too (v itself is then
// inf); an infinite or NaN part gives NaN, as for an infinite angle.
void sinecosineofnorm(const double* x, int n, double& sine, double& cosine, double& norm);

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
