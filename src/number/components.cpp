// components.cpp: the kernels over the components of complex numbers,
// quaternions and octonions: the cartesian and polar forms, the signs, the
// contradiction measures of truth degrees, and the scaled norms, logarithms
// of norms, directions and sines of norms, with the exact sums and products
// of doubles they rest on.
#include "number/math.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "number/draws.h"

namespace {

// Cartesian to hyperspherical over the first n of N components; the angles
// n to N-1 are 0. Every component is read before any slot is written, so the
// result may be the argument. The magnitude and the tails under the angles
// are scaled norms (magnitudeof), so that they hold beyond the range of the
// plain squares.
void topolar(double* result, const double* argument, int N, int n) {
    double x[8];
    for (int k = 0; k < N; ++k) x[k] = argument[k];
    result[0] = magnitudeof(x, n);
    for (int k = 1; k <= n - 1; ++k) {
        // The angle between x(k-1) and the tail beyond it is that of the
        // same components scaled by a power of two: subnormal ones are
        // scaled up, so that their quotient keeps its digits, and those
        // near the largest double down, so that the tail does not overflow.
        double block[8];
        int count = n - k + 1;
        std::copy(x + k - 1, x + n, block);
        double largest = 0.0;
        for (int m = 0; m < count; ++m) largest = std::max(largest, std::fabs(block[m]));
        if ((largest < 0x1p-900 && largest > 0.0) || (largest > 0x1p1000 && !std::isinf(largest))) [[unlikely]] {
            const int exponent = std::ilogb(largest);
            for (int m = 0; m < count; ++m) block[m] = std::ldexp(block[m], -exponent);
        }
        result[k] = k == n - 1 ? angleof(block[0], block[1]) : angleof(block[0], magnitudeof(block + 1, count - 1));
    }
    for (int k = n; k < N; ++k) result[k] = 0.0;
}

// Hyperspherical to cartesian over dimension n of N; components n to N-1 are
// 0. A cosine that is the rounding of 0 is 0, and so is a sine beside a
// nonzero multiple of pi (sineof): a small angle keeps its small sine.
void tocartesian(double* result, const double* argument, int N, int n) {
    double a[8];
    for (int k = 0; k < N; ++k) a[k] = argument[k];
    double m = a[0];
    double sines = m;   // m S(a1) ... S(ak)
    for (int k = 0; k < n - 1; ++k) {
        result[k] = sines * zeroed(std::cos(a[k + 1]));
        sines *= sineof(a[k + 1]);
    }
    result[n - 1] = sines;
    for (int k = n; k < N; ++k) result[k] = 0.0;
}

// The dimension of a quaternion or an octonion by its last slots (a NaN
// counts as different from 0).
inline int quatdimension(const double* x) { return x[3] != 0.0 ? 4 : 3; }

inline int octodimension(const double* x) {
    if (x[7] != 0.0) return 8;
    if (x[6] != 0.0) return 7;
    if (x[5] != 0.0) return 6;
    return 5;
}

inline double* parts(complex_number* c) { return &c->real; }
inline double* parts(quaternion_number* q) { return &q->real; }
inline double* parts(octonion* o) { return &o->real; }

}  // namespace

// ---------------------------------------------------------------------------
// Cartesian and polar forms.

int polarcomplex(complex_number* resultp, complex_number* arg) {
    topolar(parts(resultp), parts(arg), 2, 2);
    return 0;
}

int cartesiancomplex(complex_number* resultp, complex_number* arg) {
    tocartesian(parts(resultp), parts(arg), 2, 2);
    return 0;
}

int polarquat(quaternion_number* resultp, quaternion_number* arg) {
    topolar(parts(resultp), parts(arg), 4, quatdimension(parts(arg)));
    return 0;
}

int cartesianquat(quaternion_number* resultp, quaternion_number* arg) {
    tocartesian(parts(resultp), parts(arg), 4, quatdimension(parts(arg)));
    return 0;
}

int polarocto(octonion* resultp, octonion* argp) {
    topolar(parts(resultp), parts(argp), 8, octodimension(parts(argp)));
    return 0;
}

int cartesianocto(octonion* resultp, octonion* argp) {
    tocartesian(parts(resultp), parts(argp), 8, octodimension(parts(argp)));
    return 0;
}

// ---------------------------------------------------------------------------
// Signs: the first component below 0 gives -1, the first one not equal to 0
// otherwise gives 1 (so a NaN gives 1).

namespace {
double firstsign(const double* x, int n) {
    for (int k = 0; k < n; ++k) {
        if (x[k] < 0.0) return -1.0;
        if (x[k] != 0.0) return 1.0;
    }
    return 0.0;
}
}  // namespace

double csgnquat(double r, double i, double j, double k) {
    const double x[4] = {r, i, j, k};
    return firstsign(x, 4);
}

double csgnocto(double r, double i, double j, double k, double l, double m, double n, double o) {
    const double x[8] = {r, i, j, k, l, m, n, o};
    return firstsign(x, 8);
}

// ---------------------------------------------------------------------------
// Contradiction measures: |sum of clamped degrees - n/2| / (n/2).

namespace {
double contradictionof(const double* x, int n) {
    double sum = 0.0;
    for (int k = 0; k < n; ++k) sum += clampunit(x[k]);
    double half = n / 2.0;
    return std::fabs(sum - half) / half;
}
}  // namespace

double contradict_c(data* cell) {
    const complex_number& z = cell->Complex.number;
    double signedvalue = clampunit(z.real) + clampunit(z.imaginary) - 1.0;
    return std::fabs(signedvalue);
}

double contradict_q(data* cell) {
    const quaternion_number& q = cell->Quaternion.number;
    const double x[4] = {q.real, q.i, q.j, q.k};
    return contradictionof(x, std::isnan(q.k) ? 3 : 4);
}

double contradict_o(data* cell) {
    const double* x = &static_cast<const octonion*>(cell->Subarray.pointer)->real;
    int n = 8;
    if (std::isnan(x[7])) {
        n = 7;
        if (std::isnan(x[6])) {
            n = 6;
            if (std::isnan(x[5])) n = 5;
        }
    }
    return contradictionof(x, n);
}

// ---------------------------------------------------------------------------
// Magnitudes, logarithms of magnitudes, directions and sines of norms.

namespace {

// The exponent of the largest finite component, or INT_MIN when every
// component is 0, or one is infinite or NaN.
int largestexponentof(const double* x, int n) {
    double biggest = 0.0;
    for (int k = 0; k < n; ++k) biggest = std::max(biggest, std::fabs(x[k]));
    if (!(biggest > 0.0) || std::isinf(biggest)) return INT_MIN;
    for (int k = 0; k < n; ++k)
        if (std::isnan(x[k])) return INT_MIN;
    return std::ilogb(biggest);
}

// The sum of the squares of n components scaled by 2^-exponent.
double scaledsquares(const double* x, int n, int exponent) {
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        const double part = std::ldexp(x[k], -exponent);
        sum += part * part;
    }
    return sum;
}

// The sum of the squares minus 1, for a sum near 1: the square of the
// largest component comes first, and every square and every addition
// (the subtraction of 1 too, not exact where that square lies below 1/2,
// as 0.49 of 0.7i0.1j-0.7k0.1 does) keeps its rounding error apart.
double squaresminusone(const double* x, int n) {
    int largest = 0;
    for (int k = 1; k < n; ++k)
        if (std::fabs(x[k]) > std::fabs(x[largest])) largest = k;
    double head, tail, sum, error;
    exactsquare(x[largest], head, tail);
    exactsum(head, -1.0, sum, error);
    error += tail;
    for (int k = 0; k < n; ++k) {
        if (k == largest) continue;
        double square, squaretail, roundoff;
        exactsquare(x[k], square, squaretail);
        exactsum(sum, square, sum, roundoff);
        error += roundoff + squaretail;
    }
    return sum + error;
}

}  // namespace

double magnitudeof(const double* x, int n) {
    double sum = 0.0;
    for (int k = 0; k < n; ++k) sum += x[k] * x[k];
    if (sum >= DBL_MIN && sum <= DBL_MAX) [[likely]]
        return std::sqrt(sum);
    const int exponent = largestexponentof(x, n);
    if (exponent == INT_MIN) return std::sqrt(sum);  // zero, NaN or infinite parts
    return std::ldexp(std::sqrt(scaledsquares(x, n, exponent)), exponent);
}

double logmagnitudeof(const double* x, int n) {
    double sum = 0.0;
    for (int k = 0; k < n; ++k) sum += x[k] * x[k];
    if (sum >= DBL_MIN && sum <= DBL_MAX) [[likely]] {
        if (sum > 0.5 && sum < 2.0) return 0.5 * std::log1p(squaresminusone(x, n));
        return std::log(std::sqrt(sum));
    }
    const int exponent = largestexponentof(x, n);
    if (exponent == INT_MIN) return std::log(std::sqrt(sum));  // log 0 is -inf; NaN and inf stay
    return std::log(std::sqrt(scaledsquares(x, n, exponent))) + exponent * LN2;
}

void unitof(const double* x, int n, double* unit) {
    double sum = 0.0;
    for (int k = 0; k < n; ++k) sum += x[k] * x[k];
    const int exponent = sum >= DBL_MIN && sum <= DBL_MAX ? INT_MIN : largestexponentof(x, n);
    if (exponent == INT_MIN) [[likely]] {  // the plain norm, or zero, NaN or infinite parts
        const double norm = std::sqrt(sum);
        for (int k = 0; k < n; ++k) unit[k] = x[k] / norm;
        return;
    }
    double scaled[8];
    for (int k = 0; k < n; ++k) scaled[k] = std::ldexp(x[k], -exponent);
    const double norm = std::sqrt(scaledsquares(x, n, exponent));
    for (int k = 0; k < n; ++k) unit[k] = scaled[k] / norm;
}

namespace {

// An exact sum of doubles as a nonoverlapping expansion, its smallest
// component first (Shewchuk): adding a double or an exact product keeps the
// sum exact, and compress brings it back to few components, the last of
// which is the sum to about a unit in its last place.
class expansion {
public:
    void add(double b) {
        if (size == capacity) compress();
        if (size == capacity) return;  // a pattern of bits no norm gives
        double q = b;
        int kept = 0;
        for (int i = 0; i < size; ++i) {
            double sum, error;
            exactsum(q, part[i], sum, error);
            if (error != 0.0) part[kept++] = error;
            q = sum;
        }
        if (q != 0.0) part[kept++] = q;
        size = kept;
    }
    void addproduct(double a, double b) {
        const double product = a * b;
        add(product);
        add(std::fma(a, b, -product));
    }
    void compress() {
        if (size < 2) return;
        int bottom = size - 1;
        double q = part[size - 1];
        for (int i = size - 2; i >= 0; --i) {
            const double sum = q + part[i], error = part[i] - (sum - q);
            if (error != 0.0) {
                part[bottom--] = sum;
                q = error;
            } else {
                q = sum;
            }
        }
        part[bottom] = q;
        int top = 0;
        for (int i = bottom + 1; i < size; ++i) {
            const double sum = part[i] + q, error = q - (sum - part[i]);
            if (error != 0.0) part[top++] = error;
            q = sum;
        }
        part[top++] = q;
        size = top;
    }
    double approximate() const { return size ? part[size - 1] : 0.0; }

private:
    static constexpr int capacity = 512;
    double part[capacity];
    int size = 0;
};

}  // namespace

double exactdot(const double* left, const double* right, int n) {
    expansion sum;
    for (int k = 0; k < n; ++k) sum.addproduct(left[k], right[k]);
    sum.compress();
    return sum.approximate();
}

complex_number exponentialparts(long double logmodulus, double cosine, double sine, int cosinescale, int sinescale) {
    // ln 2 in two parts, the first with 21 low zero bits, so that k times
    // it is exact for every k below; past 3400 ln 2 the scale alone puts
    // every nonzero part beyond the range, a mantissa at the exponent -2300
    // too. In long double, so that e^(L - k ln 2) keeps the digits L has.
    constexpr long double LN2HIGH = 6.93147180369123816490e-01, LN2LOW = 1.90821492927058770002e-10;
    constexpr long double MOSTSCALE = 3400.0L;
    long double k = MOSTSCALE, m = 1.0L;
    if (logmodulus < MOSTSCALE * LN2) {
        k = std::floor(logmodulus / LN2);
        m = std::exp((logmodulus - k * LN2HIGH) - k * LN2LOW);
    }
    const int scale = static_cast<int>(k);
    return {std::ldexp(double(cosine * m), scale + cosinescale), std::ldexp(double(sine * m), scale + sinescale)};
}

namespace {

// The sine and cosine of the norm of n finite parts to all their digits
// whatever its size, beyond the largest double too: the norm v as a sum of
// doubles c0 + c1 + ..., each the next 52 bits or so, down to 2^-64, then
// the angle sums of their sines and cosines (each exact from the library,
// whose reduction of a large argument is exact). The parts are scaled by
// 2^-scale so that the largest is about 2^500: their squares stay in range
// and the bits down to 2^-64 of v stay far above the subnormals; a part too
// small to keep its square there moves v by less than 2^-500. Each step
// takes c(j+1) = r / 2 c0 from the exact remainder r = s - (c0 + ... + cj)^2
// of the sum of squares s, and takes its products from r, exactly.
void exactsinecosine(const double* x, int n, double& sine, double& cosine) {
    double biggest = 0.0;
    for (int k = 0; k < n; ++k) biggest = std::max(biggest, std::fabs(x[k]));
    const int scale = std::ilogb(biggest) - 500;
    expansion remainder;
    for (int k = 0; k < n; ++k) {
        const double part = std::ldexp(x[k], -scale);
        remainder.addproduct(part, part);
    }
    remainder.compress();
    double chunk[32];
    int chunks = 0;
    chunk[chunks++] = std::sqrt(remainder.approximate());
    remainder.addproduct(-chunk[0], chunk[0]);
    remainder.compress();
    const double last = std::ldexp(0x1p-64, -scale);
    while (chunks < 32) {
        const double next = remainder.approximate() / (2.0 * chunk[0]);
        if (!(std::fabs(next) > last)) break;
        for (int i = 0; i < chunks; ++i) remainder.addproduct(-2.0 * chunk[i], next);
        remainder.addproduct(-next, next);
        remainder.compress();
        chunk[chunks++] = next;
    }
    // c0 2^scale may pass the largest double (the norm of 1.7e308i1.7e308
    // does): it then enters as 2, 4 or 8 equal parts, each exact.
    int copies = 1, shift = 0;
    while (std::isinf(std::ldexp(chunk[0], scale - shift))) {
        copies *= 2;
        ++shift;
    }
    double s = 0.0, k = 1.0;
    auto turn = [&](double angle) {
        const double sa = std::sin(angle), ka = std::cos(angle);
        const double ns = s * ka + k * sa, nk = k * ka - s * sa;
        s = ns;
        k = nk;
    };
    for (int i = chunks - 1; i >= 1; --i) turn(std::ldexp(chunk[i], scale));
    for (int c = 0; c < copies; ++c) turn(std::ldexp(chunk[0], scale - shift));
    sine = s;
    cosine = k;
}

// The sine and cosine of v = c + head + tail (v above 1, c below 2^20, head
// and tail below it), reduced to a rest of at most a quarter turn as a sum
// of two doubles: pi/2 in parts of 33 bits, whose products with the
// count of quarter turns are exact, so that a sine or cosine near 0 keeps
// its digits (a rest of 1e-4 to within 1e-30), as the angle sums of the
// parts, each with its own rounding, would not.
void quartersinecosine(double c, double head, double tail, double& sine, double& cosine) {
    constexpr double P1 = 1.57079632673412561417e+00, P2 = 6.07710050630396597660e-11,
                     P3 = 2.02226624871116645580e-21, P3T = 8.47842766036889956997e-32;
    double vh, vl;
    exactsum(c, head, vh, vl);
    vl += tail;
    const double q = std::nearbyint((vh + vl) * 0.63661977236758134308);
    double rh = vh - q * P1;  // exact: q P1 has at most 53 bits and lies within a factor 2 of vh
    double rl, e;
    exactsum(rh, -q * P2, rh, rl);
    exactsum(rh, -q * P3, rh, e);
    rl += vl + e - q * P3T;
    exactsum(rh, rl, rh, rl);
    const double sh = std::sin(rh), ch = std::cos(rh);
    const double s = sh + rl * ch, k = ch - rl * sh;
    switch (static_cast<int>(std::fmod(q, 4.0) + 4.0) % 4) {
    case 0: sine = s, cosine = k; break;
    case 1: sine = k, cosine = -s; break;
    case 2: sine = -s, cosine = -k; break;
    default: sine = -k, cosine = s; break;
    }
}

}  // namespace

void sinecosineofnorm(const double* x, int n, double& sine, double& cosine, double& norm) {
    norm = magnitudeof(x, n);
    // Up to 1 the rounding of the norm moves its sine and cosine by less
    // than a unit of their own; an infinite or NaN part has no sine.
    if (!(norm > 1.0) || largestexponentof(x, n) == INT_MIN) [[likely]] {
        sine = std::sin(norm);
        cosine = std::cos(norm);
        return;
    }
    // v = c + d: c the largest magnitude among the parts, a double, and d
    // the rest, d (2c + d) = s for the sum s of the other squares. The parts
    // are scaled by 2^-exponent; s is summed with its rounding errors, d
    // taken from the plain norm and mended by one Newton step in exact
    // products, so that d has about 106 bits: enough while d is below 2^40.
    int largest = 0;
    for (int k = 1; k < n; ++k)
        if (std::fabs(x[k]) > std::fabs(x[largest])) largest = k;
    const double c = std::fabs(x[largest]);
    const int exponent = std::ilogb(c);
    const double scaled = std::ldexp(c, -exponent);
    double sum = 0.0, error = 0.0;
    for (int k = 0; k < n; ++k) {
        if (k == largest) continue;
        double square, squaretail, roundoff;
        exactsquare(std::ldexp(x[k], -exponent), square, squaretail);
        exactsum(sum, square, sum, roundoff);
        error += roundoff + squaretail;
    }
    double head = 0.0, tail = 0.0;
    if (sum != 0.0) {
        const double d = sum / (scaled + std::sqrt(scaled * scaled + sum));
        if (std::ldexp(d, exponent) > 0x1p40) {
            exactsinecosine(x, n, sine, cosine);
            return;
        }
        double twice, twicetail, square, squaretail;
        const double product = 2.0 * scaled;
        twice = product * d;
        twicetail = std::fma(product, d, -twice);
        exactsquare(d, square, squaretail);
        const double residual = ((sum - twice) - square) + ((error - twicetail) - squaretail);
        head = std::ldexp(d, exponent);
        tail = std::ldexp(residual / (product + 2.0 * d), exponent);
    }
    if (head != 0.0 && c <= 0x1p20) {
        quartersinecosine(c, head, tail, sine, cosine);
        return;
    }
    // The sine and cosine of c + head + tail, by the angle sums.
    double s = std::sin(c), k = std::cos(c);
    for (double part : {head, tail}) {
        if (part == 0.0) continue;
        const double sp = std::sin(part), kp = std::cos(part);
        const double ns = s * kp + k * sp, nk = k * kp - s * sp;
        s = ns;
        k = nk;
    }
    sine = s;
    cosine = k;
}
