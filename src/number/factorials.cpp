// factorials.cpp: the factorials and binomial coefficients, of reals and of
// complex numbers, and the error channel they report through (aplerr). The
// complex ones build on the real ones: at a real argument, and for the
// logarithms of factorials beyond the range of doubles.
#include "number/math.h"

#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <type_traits>

int aplerr;

// ---------------------------------------------------------------------------
// The real factorial.
//
// A rational approximation gives x! to the last few places for x in (0, 1].
// A larger argument is stepped down by one into (0, 1], a negative one up,
// and the steps are multiplied back as a scale; an argument in (0, 1) is
// taken as it is (stepping it down would put it next to the pole at -1,
// where the approximation loses every digit). The steps are multiplied in
// long double, whose range holds the product of every step below and whose
// precision keeps the rounding of 180 of them below a unit of a double:
// the result is rounded once, to the last bit of a subnormal too (-177.5!
// is -1.194e-321, -171.5! -3.3e-308, though the product of the steps
// passes the largest double). 170! is the largest finite factorial: beyond
// 171 the result is +inf. Below -190, where even the argument nearest a pole
// has a factorial below half the smallest subnormal (-185.99999999999997!
// is 4e-325), the result is the signed 0 given without stepping, so that no
// loop runs more than 190 steps (past 2^53 a
// step of one would no longer change n). The binomial coefficients take
// their factorials from the logarithms where one of them lies below the
// normal range (binom), whose digits a quotient of them would lose.

namespace {
constexpr double gamaaa = -0.7567002385928;
constexpr double gambbb[6] = {11.2029121505218,  5.2381653641874,   -62.7275543027149,
                              1089.094443338165, 3132.869061049572, 232.6453044878145};
constexpr double gamccc = -10.3125739380508;
constexpr double gamddd[6] = {14.3853048828456,    201.4965441739693, -629.3447351061687,
                              -1421.6453534644902, 4597.142440656356, 7194.088849193596};
constexpr double gameee = 0.886226925452758;
constexpr double factorlimit = 171.0;
constexpr double negativefactorlimit = 190.0;
}  // namespace

double factor(double n) {
    aplerr = 0;
    if (n == 0.0 || n == 1.0) return 1.0;
    if (std::isnan(n) || std::isinf(n)) return n;
    double x;
    long double steps;  // the product of the steps, which multiplies x! or divides it
    bool below = false;
    if (n < 0.0) {
        if (std::floor(n) == n) {
            aplerr = 36;
            return -0.0;
        }
        if (n < -negativefactorlimit) {
            // Beyond the smallest subnormal; the sign is that of floor(-n)
            // negative factors.
            return std::fmod(std::floor(-n), 2.0) == 0.0 ? 0.0 : -0.0;
        }
        x = n;
        steps = 1.0L;
        while (x < 0.0) {
            x = x + 1.0;
            steps = steps * x;
        }
        below = true;
    } else if (n < 1.0) {
        x = n;
        steps = 1.0L;
    } else {
        if (n > factorlimit) return HUGE_VAL;
        steps = n;
        x = n;
        for (;;) {
            x = x - 1.0;
            if (!(x > 1.0)) break;
            steps = steps * x;
        }
        if (x == 1.0) return double(steps);
    }
    double z = x - 0.5;
    double num = z * gamaaa;
    double den = z + gamccc;
    for (int i = 0; i < 6; ++i) {
        num = (num + gambbb[i]) * z;
        den = den * z + gamddd[i];
    }
    const long double approximation = num / den + gameee;
    return double(below ? approximation / steps : approximation * steps);
}

// ---------------------------------------------------------------------------
// The binomial coefficient a!b of reals.

namespace {
inline bool whole(double x) { return std::floor(x) == x; }
inline bool odd(double x) { return std::fabs(std::fmod(x, 2.0)) == 1.0; }

// log |x!| in long double, and the sign of x! in sign (x is no negative
// whole number; at one, the logarithm is +inf). Beyond the range of the
// factorial itself the logarithm stays accurate: a quotient of factorials
// comes from a difference of these.
// Left of 0 by reflection, log pi - log |sin(pi y)| - log gamma(1 - y), the
// sine of the exact offset of y from its nearest whole number, so that the
// logarithm keeps its digits beside the poles too.
long double logfactorial(long double x, int& sign) {
    constexpr long double PIWIDE = 3.14159265358979323846264338327950288L;
    const long double y = x + 1.0L;
    sign = (y > 0.0L || std::fmod(std::floor(y), 2.0L) == 0.0L) ? 1 : -1;
    if (!(y < 0.0L) || !std::isfinite(x)) return std::lgamma(y);
    const long double offset = y - std::nearbyint(y);
    if (offset == 0.0L) return HUGE_VALL;
    return std::log(PIWIDE) - std::log(std::fabs(std::sin(PIWIDE * offset))) - std::lgamma(1.0L - y);
}

// b (b - 1) ... (b - m + 1) / m! for whole m >= 0, b >= m, taking the smaller
// of the two indices and dividing step by step, so that every partial result
// is itself a coefficient. The steps run in long double, whose range holds
// every partial product (that of a coefficient near the largest double
// passes it on the way) and whose precision keeps the rounding of 1100
// steps below a unit of a double: the result is rounded once. C(2m, m)
// overflows for m beyond 1100.
double wholecoefficient(double m, double b) {
    double other = b - m;
    if (other < m) m = other;
    if (m > 1100.0) return HUGE_VAL;
    long double r = 1.0L;
    const long double first = static_cast<long double>(b) - m;
    for (double k = 1.0; k <= m; k += 1.0) r = r * (first + k) / k;
    return double(r);
}

// b (b - 1) ... (b - a + 1) / a! for whole a >= 0, as a running product of
// (b - k) / (k + 1), each partial result itself a coefficient; no pole of a
// factorial enters. The steps run in long double (a complex one for a
// complex b), whose range holds every partial result and whose precision
// keeps the rounding of 170 steps below a unit of a double; the factor b
// comes last. False where the coefficient leaves the range of doubles.
template <class Number>
bool fallingcoefficient(double a, const Number& b, Number& result) {
    if (a == 0.0) {
        result = 1.0;
        return true;
    }
    using Wide = std::conditional_t<std::is_same_v<Number, double>, long double, std::complex<long double>>;
    Wide r = 1.0L, wb;
    if constexpr (std::is_same_v<Number, double>) wb = b;
    else wb = Wide(b.real(), b.imag());
    for (double k = 1.0; k < a; k += 1.0) r = r * (wb - static_cast<long double>(k)) / static_cast<long double>(k + 1.0);
    r = r * wb;
    if constexpr (std::is_same_v<Number, double>) result = double(r);
    else result = Number(double(r.real()), double(r.imag()));
    return std::isfinite(std::abs(result));
}

// b! / (a! x!) for x = b - a = d + offset beside the pole d (d whole and
// negative, offset exact), from logarithms: by reflection 1 / x! =
// -sin(pi x) (-x - 1)! / pi, where sin(pi x) = (-1)^d sin(pi offset) and
// (-x - 1)! = gamma(-x), which has no pole there.
double besidepolecoefficient(double a, double b, double d, double offset) {
    int sb, sa;
    const long double logb = logfactorial(b, sb), loga = logfactorial(a, sa);
    const long double logsine = std::fabs(offset) < 1e-8
                                    ? std::log(PI) + std::log(std::fabs(static_cast<long double>(offset)))
                                    : std::log(std::fabs(std::sin(PI * offset)));
    const long double x = static_cast<long double>(d) + offset;
    const long double logarithm = logb - loga + logsine + std::lgamma(-x) - std::log(PI);
    const bool negativesine = (offset < 0.0) != odd(d);  // the sign of sin(pi x)
    const double magnitude = double(std::exp(logarithm));
    return (sb * sa < 0) != negativesine ? magnitude : -magnitude;
}
}  // namespace

double binom(double a, double b) {
    aplerr = 0;
    if (std::isnan(a) || std::isnan(b)) return NaN();
    double d = b - a;
    if (whole(a) && whole(b)) {
        if (a == b || a == 0.0) return 1.0;
        if (b < 0.0 && a < b) {
            double r = binom(-(b + 1.0), -(a + 1.0));
            return odd(d) ? -r : r;
        }
        if (b >= 0.0 && (a > b || a < 0.0)) return 0.0;
        if (b < 0.0 && b < a && a < 0.0) return 0.0;
        // Here a > 0, and b >= a or b < 0: the product has a factors.
        if (std::isinf(b)) return (b > 0.0 || !odd(a)) ? HUGE_VAL : -HUGE_VAL;
        if (b < 0.0) {
            double r = wholecoefficient(a, a - b - 1.0);
            return odd(a) ? -r : r;
        }
        return wholecoefficient(a, b);
    }
    if (b < 0.0 && whole(b)) {
        aplerr = 40;
        return 0.0;
    }
    // A negative whole a puts the infinite factorial of a pole in the
    // denominator (b is not whole here); a whole a >= 0 makes the coefficient
    // a polynomial in b, which b's fraction, however small, keeps.
    if (whole(a) && a < 0.0) return 0.0;
    double coefficient;
    if (whole(a) && a <= 170.0 && fallingcoefficient(a, b, coefficient)) return coefficient;
    // b - a exactly, as the whole n nearest to it plus an offset: a whole
    // negative b - a is a pole only when nothing was rounded away; beside a
    // pole 1 / (b - a)! comes by reflection, from the exact offset.
    const double n = std::nearbyint(d), offset = (d - n) + ((b - (d - (d - b))) + (-a - (d - b)));
    if (n < 0.0 && std::fabs(offset) < 0.01) return offset == 0.0 ? 0.0 : besidepolecoefficient(a, b, n, offset);
    // The coefficient from the logarithms of the factorials, in long double,
    // for indices below 2^53 (beyond, every double is whole and b - a may
    // have lost a): b - a is taken again in long double, where it is exact
    // for indices of like size, since the rounding of the double d moves
    // log d! by its slope, log d, times that rounding (a fifth of a unit per
    // unit of d beside 500); and a factorial beyond the range of doubles, or
    // a subnormal one, is no obstacle.
    constexpr double wholebound = 9007199254740992.0;
    if (std::fabs(a) < wholebound && std::fabs(b) < wholebound && std::fabs(d) < wholebound) [[likely]] {
        int sb, sa, sd;
        const long double rest = static_cast<long double>(b) - a;
        const long double logarithm = logfactorial(b, sb) - logfactorial(a, sa) - logfactorial(rest, sd);
        return double(sb * sa * sd * std::exp(logarithm));
    }
    const double numerator = factor(b), denominator = factor(a) * factor(d);
    return numerator / denominator;
}

// ---------------------------------------------------------------------------
// The complex factorial z! = gamma(z + 1), by Kuki's method: reflection into
// the right half plane, an upward shift until Stirling's series converges,
// and the series itself.

namespace {
constexpr double coef[7] = {0.00641025641025641,   -0.0019175269175269176, 0.0008417508417508417,
                            -0.0005952380952380953, 0.0007936507936507937, -0.002777777777777778,
                            0.08333333333333333};
constexpr double f0 = 840.0738529605262;
constexpr double f1 = 20.0012308218942;
constexpr double g0 = 1680.1477059210524;
constexpr double g1 = 180.01477047052043;
constexpr long double dpi = 6.28318530717958647692528676655900577L;
constexpr long double hl2p = 0.918938533204672741780329736405617640L;
constexpr long double al2p = 1.83787706640934548356065947281123528L;
constexpr long double PIWIDE = 3.14159265358979323846264338327950288L;

// The complex factorial runs in long double, whose eleven more bits keep
// the rounding of a logarithm of the factorial near 200 below a unit of
// the double result, and whose range holds factorials beyond that of
// doubles; each part is rounded once.
using wide = long double;
struct cx {
    wide re, im;
};
inline cx mul(cx a, cx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline cx divide(cx a, cx b) {
    wide q = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / q, (a.im * b.re - a.re * b.im) / q};
}
inline cx cxlog(cx a) { return {0.5 * std::log(a.re * a.re + a.im * a.im), std::atan2(a.im, a.re)}; }

// The principal value of an angle, in (-pi, pi].
inline wide principal(wide angle) {
    wide r = std::remainder(angle, dpi);
    return r <= -PIWIDE ? r + dpi : r;
}
}  // namespace

namespace {
// The complex factorial in long double parts (gammax rounds them).
void gammawide(const wide* carg, wide* cans, int lf0, double QuadCT) {
    wide x = carg[0], y = carg[1];
    aplerr = 0;
    cans[0] = 0.0;
    cans[1] = 0.0;
    if (std::fabs(y) < QuadCT) {
        double f = factor(double(x));
        if (lf0) {
            cans[0] = f;
        } else {
            cans[0] = std::log(std::fabs(f));
            cans[1] = std::signbit(f) ? PI : 0.0;
        }
        return;
    }
    wide u = x + 1.0, v = y;
    bool conjugated = v < 0.0;
    v = std::fabs(v);

    bool reflected = false;
    wide h1 = 0.0, h2 = 0.0, al1 = 0.0, al2 = 0.0;
    if (u < 0.0) {
        wide t = dpi * v;
        wide e, c;
        if (-t <= -39.15) {
            e = 0.0;
            c = 1.0;
        } else if (t <= 0.1054) {
            wide t2 = t * t;
            wide odd = t * (f1 * t2 + f0);
            wide h = 2.0 * odd / ((t2 + g1) * t2 + g0 + odd);
            e = 1.0 - h;
            c = h;
        } else {
            e = std::exp(-t);
            c = 1.0 - e;
        }
        wide b = u - std::trunc(u - 0.5);
        wide sb = std::sin(PIWIDE * b);
        h2 = e * std::sin(dpi * b);
        h1 = c + 2.0 * sb * sb * e;
        if (std::fabs(h2) + h1 - dpi * e * QuadCT <= 0.0) {
            aplerr = 130;
            return;
        }
        al1 = PIWIDE * (0.5 - u);
        al2 = al2p - PIWIDE * v;
        u = 1.0 - u;
        conjugated = !conjugated;
        reflected = true;
    }

    // Shift upwards: gamma(w) = gamma(w + n) / (w (w + 1) ... (w + n - 1)),
    // kept as P = prod (1 - k/s) over k = 1 ... n with s = w + n, and the s^n
    // that it leaves taken out of the series below.
    wide ushift = u;
    wide a0 = 14.142 - v;
    if (a0 < 0.1) a0 = 0.1;
    if (a0 > 10.0) a0 = 10.0;
    bool shifted = false;
    cx P = {1.0, 0.0};
    if (a0 - u > 0.0) {
        wide n = std::trunc(a0 - u) + 1.0;
        cx s = {u + n, v};
        // Each factor as (u + m + iv) / s, which keeps its precision when
        // u + m + iv is small.
        for (wide m = 0.0; m < n; m += 1.0) P = mul(P, divide({u + m, v}, s));
        u = u + n;
        shifted = true;
        wide j = std::trunc(6.0 - 0.6 * v - ushift);
        if (P.re * P.re + P.im * P.im == 0.0 || (j > 0.0 && ushift + v - QuadCT <= 0.0)) {
            aplerr = 130;
            return;
        }
    }

    // Stirling's series for log gamma(s) - n log s.
    cx s = {u, v};
    wide y1 = ushift - 0.5;
    wide argument = v == 0.0L ? (u < 0.0L ? PIWIDE : 0.0L) : std::atan2(v, u);
    cx L = {0.5 * std::log(u * u + v * v), argument};
    cx G = mul({y1, v}, L);
    G.re += -u + hl2p;
    G.im += -v;
    if (u * u + v * v <= 1e18) {
        cx q = divide({1.0, 0.0}, mul(s, s));
        cx series = {coef[0], 0.0};
        for (int i = 1; i < 7; ++i) {
            series = mul(series, q);
            series.re += coef[i];
        }
        series = divide(series, s);
        G.re += series.re;
        G.im += series.im;
    }

    cx result;
    if (!reflected) {
        if (lf0) {
            wide magnitude = std::exp(G.re);
            result = {magnitude * std::cos(G.im), magnitude * std::sin(G.im)};
            if (shifted) result = divide(result, P);
        } else {
            result = G;
            if (shifted) {
                cx lp = cxlog(P);
                result.re -= lp.re;
                result.im -= lp.im;
            }
        }
    } else {
        wide q = h1 * h1 + h2 * h2;
        if (q == 0.0) {
            aplerr = 130;
            return;
        }
        if (lf0) {
            wide magnitude = std::exp(al2 - G.re);
            wide A = magnitude * std::cos(al1 - G.im);
            wide B = magnitude * std::sin(al1 - G.im);
            result = {(A * h1 + B * h2) / q, (B * h1 - A * h2) / q};
            if (shifted) result = mul(result, P);
        } else {
            cx lh = cxlog({h1, h2});
            result = {al2 - G.re - lh.re, al1 - G.im - lh.im};
            if (shifted) {
                cx lp = cxlog(P);
                result.re += lp.re;
                result.im += lp.im;
            }
        }
    }
    if (!lf0) result.im = principal(result.im);
    if (conjugated) result.im = -result.im;
    cans[0] = result.re;
    cans[1] = result.im;
}

}  // namespace

void gammax(double* carg, double* cans, int lf0, double QuadCT) {
    const wide argument[2] = {carg[0], carg[1]};
    wide parts[2];
    gammawide(argument, parts, lf0, QuadCT);
    cans[0] = double(parts[0]);
    cans[1] = double(parts[1]);
}

namespace {
// log z! for the complex factorial argument z (real within QuadCT, as the
// factorial takes it): the real one from logfactorial, with the angle pi for
// a negative factorial; false where gammax finds z next to a pole.
bool complexlogfactorial(const double* z, double* result, double QuadCT) {
    if (std::fabs(z[1]) < QuadCT) {
        int sign;
        result[0] = double(logfactorial(z[0], sign));
        result[1] = sign < 0 ? PI : 0.0;
        return true;
    }
    gammax(const_cast<double*>(z), result, 0, QuadCT);
    return aplerr == 0;
}
}  // namespace

namespace {
// Left of -1/2 and beside the real axis the factorial has its poles, where
// the #CT that gammax takes a part below as none would put an argument on
// one: there log z! comes by reflection, pi / (-sin(pi z) (-z - 1)!), with
// sin(pi z) = (-1)^n sin(pi (z - n)) from the exact offset of z from the
// nearest whole n, and (-z - 1)! in the right half plane. False at a pole
// itself (z whole), where 1 / z! is 0.
bool besidepole(const double* z) { return z[0] < -0.5 && std::fabs(z[1]) < 0.5; }

// low: what rounding left out of z's parts (z is b - a).
bool reflectedlogfactorial(const double* z, const double* low, double* result, double QuadCT) {
    const double n = std::nearbyint(z[0]), offset = (z[0] - n) + low[0], y = z[1] + low[1];
    if (offset == 0.0 && y == 0.0) return false;
    // -sin(pi z) = -(-1)^n sin(pi (offset + yi)): its logarithm, taken from
    // the offset itself where the sine would be the offset times pi, below
    // the precision or even the range of doubles.
    const double sign = odd(n) ? 1.0 : -1.0, distance = std::hypot(offset, y);
    double logmagnitude, angle;
    if (distance < 1e-8) {
        // (subnormal parts scaled up first, keeping all their digits)
        logmagnitude = distance < 0x1p-900
                           ? std::log(PI) + std::log(std::hypot(std::ldexp(offset, 600), std::ldexp(y, 600))) -
                                 600.0 * std::log(2.0)
                           : std::log(PI) + std::log(distance);
        angle = std::atan2(sign * y, sign * offset);
    } else {
        const double sr = std::sin(PI * offset) * std::cosh(PI * y), si = std::cos(PI * offset) * std::sinh(PI * y);
        logmagnitude = std::log(std::hypot(sr, si));
        angle = std::atan2(sign * si, sign * sr);
    }
    double w[2] = {-z[0] - 1.0, -z[1]}, lw[2];
    if (!complexlogfactorial(w, lw, QuadCT)) return false;
    result[0] = std::log(PI) - logmagnitude - lw[0];
    result[1] = -angle - lw[1];
    return true;
}

// log z!, by reflection beside a pole; false at a pole.
bool logfactorialof(const double* z, const double* low, double* result, double QuadCT) {
    return besidepole(z) ? reflectedlogfactorial(z, low, result, QuadCT) : complexlogfactorial(z, result, QuadCT);
}

// e^L (cos t + i sin t) into *result, each part with its own exponent
// where e^L overflows (exponentialparts), so that a coefficient beside a
// pole keeps the part that lies within the range.
void polarfromlogarithm(double L, double angle, complex_number* result) {
    const double magnitude = std::exp(L);
    if (std::isinf(magnitude) && !std::isnan(L)) [[unlikely]] {
        *result = exponentialparts(L, std::cos(angle), std::sin(angle));
        return;
    }
    result->real = magnitude * std::cos(angle);
    result->imaginary = magnitude * std::sin(angle);
}

// The rounding error of x - y.
inline double differenceerror(double x, double y, double difference) {
    const double back = difference - x;
    return (x - (difference - back)) + (-y - back);
}
}  // namespace

void binomC(complex_number* addp, complex_number* addvp, complex_number* result, double QuadCT) {
    // Both operands are read before the result is written: it may be either.
    double a[2] = {addp->real, addp->imaginary};
    double b[2] = {addvp->real, addvp->imaginary};
    double c[2] = {b[0] - a[0], b[1] - a[1]};
    const bool finiteoperands =
        std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(b[0]) && std::isfinite(b[1]);
    // A whole a >= 0: the polynomial in b, with no factorial at all.
    std::complex<double> coefficient;
    if (finiteoperands && a[1] == 0.0 && whole(a[0]) && a[0] >= 0.0 && a[0] <= 170.0 &&
        fallingcoefficient(a[0], std::complex<double>(b[0], b[1]), coefficient)) {
        result->real = coefficient.real();
        result->imaginary = coefficient.imag();
        return;
    }
    // An index beside a pole: the coefficient from the logarithms, 0 where a
    // or b - a is a pole itself. (b on a pole, its factorial infinite, takes
    // the quotient below.)
    if (finiteoperands && (besidepole(a) || besidepole(b) || besidepole(c))) {
        double La[2], Lb[2], Lc[2];
        const double exact[2] = {0.0, 0.0};
        const double clow[2] = {differenceerror(b[0], a[0], c[0]), differenceerror(b[1], a[1], c[1])};
        if (logfactorialof(b, exact, Lb, QuadCT)) {
            if (!logfactorialof(a, exact, La, QuadCT) || !logfactorialof(c, clow, Lc, QuadCT)) {
                result->real = 0.0;
                result->imaginary = 0.0;
                return;
            }
            polarfromlogarithm(Lb[0] - La[0] - Lc[0], Lb[1] - La[1] - Lc[1], result);
            return;
        }
    }
    // The three factorials and their quotient in long double, whose range
    // holds factorials beyond that of doubles and whose precision keeps a
    // part of the coefficient small beside the other (products of the
    // factorials' parts that cancel) to its last digits.
    // b - a is taken again in long double, where it is exact for indices of
    // like size: the rounding of the double one would move (b - a)! by its
    // slope times that rounding, a unit of 50 - 5i moving 50! by 14 units.
    const wide wa[2] = {a[0], a[1]}, wb[2] = {b[0], b[1]};
    const wide wc[2] = {wb[0] - wa[0], wb[1] - wa[1]};
    wide G1[2], G2[2], G3[2];
    gammawide(wc, G1, 1, QuadCT);
    bool nearpole = aplerr != 0;
    gammawide(wa, G2, 1, QuadCT);
    nearpole |= aplerr != 0;
    const wide D[2] = {G2[0] * G1[0] - G2[1] * G1[1], G1[0] * G2[1] + G2[0] * G1[1]};
    gammawide(wb, G3, 1, QuadCT);
    nearpole |= aplerr != 0;
    const wide q = D[0] * D[0] + D[1] * D[1];
    const bool finite = std::isfinite(G1[0]) && std::isfinite(G1[1]) && std::isfinite(G2[0]) &&
                        std::isfinite(G2[1]) && std::isfinite(G3[0]) && std::isfinite(G3[1]);
    // A factorial beyond the range of doubles where it came from the real
    // factorial (of an index within #CT of the real axis: beyond 171 it
    // overflows, below -171 it keeps only the digits of a subnormal, or is
    // 0), or a denominator beyond that of long doubles: the coefficient
    // from the logarithms of the factorials. A pole (nearpole) keeps its
    // zero.
    auto belownormal = [](const wide* g) { return std::fabs(g[0]) < DBL_MIN && std::fabs(g[1]) < DBL_MIN; };
    const bool outofrange = !finite || !(q > 0.0L) || !std::isfinite(q) || belownormal(G1) || belownormal(G2) ||
                            belownormal(G3);
    if (outofrange && !nearpole && std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(b[0]) &&
        std::isfinite(b[1])) [[unlikely]] {
        double L1[2], L2[2], L3[2];
        if (complexlogfactorial(c, L1, QuadCT) && complexlogfactorial(a, L2, QuadCT) &&
            complexlogfactorial(b, L3, QuadCT)) {
            const double magnitude = L3[0] - L2[0] - L1[0], angle = L3[1] - L2[1] - L1[1];
            if (std::isnan(magnitude) || std::isnan(angle)) {
                result->real = NaN();
                result->imaginary = NaN();
            } else if (magnitude == -HUGE_VAL) {
                result->real = 0.0;  // a pole below
                result->imaginary = 0.0;
            } else {
                polarfromlogarithm(magnitude, angle, result);
            }
            return;
        }
    }
    if (q == 0.0) {
        result->real = 0.0;
        result->imaginary = 0.0;
        return;
    }
    result->real = double((G3[0] * D[0] + G3[1] * D[1]) / q);
    result->imaginary = double((G3[1] * D[0] - G3[0] * D[1]) / q);
}

double NaN() { return std::strtod("nan", nullptr); }
