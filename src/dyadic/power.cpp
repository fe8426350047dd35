// power.cpp: POWER, the left value raised to the right one, element by element.
//
// The element rules of power, the policy of `power` on the dyadic engine.
//
// The left operand is the base, the right one the exponent, whichever is the
// scalar. Results are REAL or COMPLEX, never INTEGER.
// - Two integers: 2 to an exponent from 1 to 30 exactly as a power of two,
//   every other pair pow of the two as reals.
// - A real exponent: the cube-root exponent (the real nearest 1/3) gives the
//   real cube root, a negative base too; else a negative base with a
//   fractional (or NaN) exponent gives the principal COMPLEX value (its angle
//   pi times the exponent modulo 2); else the
//   square-root exponent 0.5 gives sqrt; else pow. These results keep the
//   qualifiers of the cell they overwrite.
// - With a COMPLEX operand: the square-root exponent 0.5 gives the root by
//   the half-angle form; else modulus and angle of the result from the
//   logarithm of the base (a negative real base has the angle pi), for
//   ordinary operands by quarter turns of the base's angle and a long
//   double rest (wideparts), so that a small part keeps its digits and a
//   part is 0 where the rest is the rounding of an exact axis; else from
//   doubles, the sine and cosine with magnitudes below 1e-15 taken as 0
//   where they are the rounding of an exact zero (sineof). A negative real
//   base with a fractional real exponent takes the same quarter turns. A zero base gives
//   1 to the exponent 0 and 0 to an exponent with a positive real part. A
//   zero imaginary part (a NaN is not zero) makes the result REAL; either
//   way it is _NUMBER_ with subdetail 0.
// - No numeric condition is an error: IEEE arithmetic decides zero bases
//   and NaN. A modulus beyond the range of finite operands gives each part
//   its own exponent: a part that overflows is the infinity of its sign, a
//   part within the range keeps its value, a zero part stays 0.
//   Quaternions and octonions are refused (994, or 162 as the grid says);
//   characters and addresses at the entry (17).
// Not commutative: the rule always gets (left cell, right cell).

#include <cmath>

#include "core/operationtable.h"
#include "dyadic/circular.h"
#include "dyadic/exactnumbers.h"
#include "dyadic/logarithm.h"
#include "dyadic/scalarfunction.h"
#include "number/math.h"

inline constexpr double CUBEROOTEXPONENT = 1.0 / 3.0;  // 0x3FD5555555555555
inline constexpr long double PILONG = 3.14159265358979323846264338327950288L;

struct exponentiation : complexgrid<exponentiation> {

    // The parts of the value of modulus e^L and angle t, the power of the
    // base x + yi to the exponent u + vi. A sine or cosine of a multiple of
    // pi / 2, taken as 0, gives a 0 part also beside an infinite modulus
    // (the angle 0 itself keeps IEEE's inf * 0 for infinite operands).
    // Where e^L overflows from finite operands (a nonzero finite base and a
    // finite exponent), each part takes the exponent on its own
    // (overflowingparts), so that a part within the range keeps its value:
    // 0.5i0 to the -1e300 is inf + 0i, not inf + NaN i.
    static complex_number polarparts(double logmodulus, double angle, double x, double y, double u, double v) {
        const double modulus = std::exp(logmodulus);
        const double cosine = zeroed(std::cos(angle)), sine = sineof(angle);
        if (std::isinf(modulus) && !std::isnan(logmodulus) && reducible(x, y, u, v)) [[unlikely]]
            return overflowingparts(cosine, sine, x, y, u, v);
        const bool turned = angle != 0.0;
        if (std::isfinite(modulus) && modulus != 0.0 && reducible(x, y, u, v)) [[likely]] {
            // The modulus again in long double, whose logarithm keeps the
            // digits that a double one of this size has lost (a unit of a
            // logarithm of 100 is 1.4e-14 of the modulus).
            const long double wide = std::exp(widelogmodulus(x, y) * u - wideangle(x, y) * v);
            return {cosine == 0.0 && turned ? 0.0 : double(cosine * wide),
                    sine == 0.0 && turned ? 0.0 : double(sine * wide)};
        }
        return {cosine == 0.0 && turned ? 0.0 : cosine * modulus, sine == 0.0 && turned ? 0.0 : sine * modulus};
    }

    // The angle of x + yi in long double, as angleof takes it.
    static long double wideangle(double x, double y) {
        return y == 0.0 ? (x < 0.0 ? PILONG : 0.0L) : std::atan2(static_cast<long double>(y), static_cast<long double>(x));
    }

    // e^L cos t + i e^L sin t for an e^L beyond the range (exponentialparts),
    // L = u log |z| - v theta taken again in long double, so that the digits
    // of a part within the range are not those of L's rounding. A cosine or
    // sine near 0 is the distance of t = v log |z| + u theta from a multiple
    // of pi / 2, which the modulus shows and the double t may not hold: on
    // an axis the multiple is exact (axisturns); near 0, with no
    // cancellation of the two terms, t in long double holds it (1e300i1e-300
    // squared is inf + 2i, its angle 2e-600); elsewhere t is reduced again
    // from the exact operands (reducedquarter), a rest of 1.6e-299 beside a
    // modulus of 1e600 giving the part 1.6e301 — to its sign alone where the
    // modulus puts every part that is not 0 beyond the range.
    [[gnu::cold, gnu::noinline]] static complex_number overflowingparts(double cosine, double sine, double x, double y,
                                                                        double u, double v) {
        const long double theta = y == 0.0 ? (x < 0.0 ? PILONG : 0.0L) : std::atan2(static_cast<long double>(y), x);
        const long double length = std::log(std::hypot(static_cast<long double>(x), static_cast<long double>(y)));
        const long double logmodulus = u * length - v * theta;
        constexpr double NEARZERO = 0x1p-26;
        if (!(std::fabs(cosine) < NEARZERO || std::fabs(sine) < NEARZERO))
            return exponentialparts(logmodulus, cosine, sine);
        quarterangle t;
        const long double first = v * length, second = u * theta, sum = first + second;
        if (axisturns(x, y, u, v, t.quadrant)) {
            // remainder 0
        } else if (std::fabs(sum) < 0.5L && std::fabs(sum) >= 0x1p-20L * (std::fabs(first) + std::fabs(second))) {
            int exponent = 0;
            const long double mantissa = std::frexp(sum, &exponent);
            if (exponent < -1000) t.remainder = double(mantissa), t.scale = exponent;
            else t.remainder = double(sum);
        } else {
            constexpr long double EVERYPARTBEYOND = 3400.0L * 0.693147180559945309417L;  // as exponentialparts
            t = reducedquarter({angleterm::kind::halflogsquares, v, x, y}, {angleterm::kind::angle, u, x, y},
                               logmodulus > EVERYPARTBEYOND ? 1 : 60);
        }
        // A rest at an exponent of its own is below 2^-1000: its sine is
        // itself and its cosine 1.
        const double s = t.scale ? t.remainder : std::sin(t.remainder), c = t.scale ? 1.0 : std::cos(t.remainder);
        switch (t.quadrant) {
        case 0: return exponentialparts(logmodulus, c, s, 0, t.scale);
        case 1: return exponentialparts(logmodulus, 0.0 - s, c, t.scale, 0);
        case 2: return exponentialparts(logmodulus, -c, 0.0 - s, 0, t.scale);
        default: return exponentialparts(logmodulus, s, -c, t.scale, 0);
        }
    }

    // The whole quarter turns of u theta for a base on an axis and a real
    // exponent u, where they are whole: u times 0, u pi for a u whose double
    // is whole (2 u quarter turns), u (+-pi / 2) for a whole u. (The angle
    // is then exactly that, and the exact reduction has nothing to add.)
    static bool axisturns(double x, double y, double u, double v, int& quadrant) {
        if (v != 0.0) return false;
        if (y == 0.0 && x > 0.0) {
            quadrant = 0;
            return true;
        }
        if (y == 0.0) {
            const double twice = 2.0 * std::fmod(u, 2.0);  // exact, in (-4, 4)
            if (twice != std::floor(twice)) return false;
            quadrant = (int(twice) + 4) % 4;
            return true;
        }
        if (x != 0.0 || u != std::floor(u)) return false;
        const int turns = int(std::fmod(u, 4.0));  // exact, in (-4, 4)
        quadrant = ((y > 0.0 ? turns : -turns) + 4) % 4;
        return true;
    }

    // The parts of (x + yi)^(u + vi) to within a unit or so in the last
    // place of each, however small one is beside the other. The angle of
    // the base is taken as q quarter turns plus phi, |phi| <= pi/4, phi
    // the arctangent of the smaller part over the larger one, which keeps
    // every digit of a base beside an axis (the angle of -1 + 1e-10 i is pi
    // less 1e-10, which no double near pi holds). The exponent's share u q
    // / 2 of half turns is exact; its fraction and u phi + v log|z| are
    // summed in long double and reduced to a quarter turn and a rest, whose
    // sine and cosine place the parts: a part beside an axis is the sine of
    // a small rest, to all its digits. A rest within the rounding of its
    // terms is the rounding of an exact axis and gives a zero part. The
    // modulus e^(u log|z| - v theta) is formed in long double, whose range
    // holds it beyond that of doubles, and each part is rounded once. False
    // where the operands or the size of the angle or the modulus need the
    // double forms and their rescues.
    static bool wideparts(double x, double y, double u, double v, complex_number& parts) {
        if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(u) && std::isfinite(v)) || (x == 0.0 && y == 0.0))
            return false;
        constexpr long double HALFPI = 1.57079632679489661923132169163975144L;
        constexpr long double HALFPIREST = -2.50827880633416601173e-20L;  // pi/2 - HALFPI
        const long double lx = x, ly = y;
        int quarters;
        long double phi;
        if (std::fabs(y) <= std::fabs(x)) {
            quarters = x > 0.0 ? 0 : (y < 0.0 ? -2 : 2);
            phi = std::atan(ly / lx);
        } else {
            quarters = y > 0.0 ? 1 : -1;
            phi = -std::atan(lx / ly);
        }
        const long double length = widelogmodulus(x, y);
        const long double uphi = u * phi, vlength = v * length;
        constexpr long double ORDINARY = 0x1p20L;
        if (!(std::fabs(uphi) <= ORDINARY && std::fabs(vlength) <= ORDINARY && std::fabs(u) <= 0x1p60)) return false;
        const long double logmodulus = u * length - v * (quarters * HALFPI + phi);
        // Beyond e^11000 every part that is not 0 is beyond the range (its
        // sine or cosine would have to lie below e^-10000, which no rest
        // formed from doubles comes near): the infinity of its sign.
        if (!(logmodulus > -11000.0L)) return false;
        const bool beyond = !(logmodulus < 11000.0L);
        // An angle beyond 64 has lost to the rounding of its terms in long
        // double the digits of a rest near 0: its quarter turns and rest
        // from the exact operands instead.
        if (std::fabs(uphi) + std::fabs(vlength) > 64.0L) [[unlikely]] {
            const quarterangle t = reducedquarter({angleterm::kind::halflogsquares, v, x, y == 0.0 ? 0.0 : y},
                                                  {angleterm::kind::angle, u, x, y == 0.0 ? 0.0 : y});
            const long double remainder = t.scale ? std::ldexp(static_cast<long double>(t.remainder), t.scale)
                                                  : static_cast<long double>(t.remainder);
            return placeparts(logmodulus, beyond, t.quadrant, remainder, parts);
        }
        // u quarters / 2 half turns, exact, modulo 2; its nearest half
        // turns and the rest of at most a quarter turn.
        const double halfturns = std::fmod(u * quarters * 0.5, 2.0);
        const double turns = std::nearbyint(2.0 * halfturns), fraction = halfturns - 0.5 * turns;
        const long double fractionangle = fraction * (2.0L * HALFPI);
        const long double rest = fractionangle + uphi + vlength;
        const long double more = std::nearbyint(rest / HALFPI);
        long double remainder = (rest - more * HALFPI) - more * HALFPIREST;
        const long double noise =
            0x1p-60L * (std::fabs(fractionangle) + std::fabs(uphi) + std::fabs(vlength) + std::fabs(more) * HALFPI);
        if (std::fabs(remainder) <= noise) remainder = 0.0L;
        const int quadrant = ((static_cast<int>(turns) + static_cast<int>(more)) % 4 + 4) % 4;
        return placeparts(logmodulus, beyond, quadrant, remainder, parts);
    }

    // The parts of modulus e^L and angle quadrant pi/2 + remainder; beyond:
    // L past e^11000, each part that is not 0 the infinity of its sign.
    static bool placeparts(long double logmodulus, bool beyond, int quadrant, long double remainder,
                           complex_number& parts) {
        const long double c = std::cos(remainder), s = std::sin(remainder);
        long double cosine, sine;
        switch (quadrant) {
        case 0: cosine = c, sine = s; break;
        case 1: cosine = -s, sine = c; break;
        case 2: cosine = -c, sine = -s; break;
        default: cosine = s, sine = -c; break;
        }
        if (beyond) {
            parts.real = cosine == 0.0L ? 0.0 : std::copysign(HUGE_VAL, double(cosine));
            parts.imaginary = sine == 0.0L ? 0.0 : std::copysign(HUGE_VAL, double(sine));
            return true;
        }
        const long double modulus = std::exp(logmodulus);
        parts.real = cosine == 0.0L ? 0.0 : double(modulus * cosine);
        parts.imaginary = sine == 0.0L ? 0.0 : double(modulus * sine);
        return true;
    }

    // The value of modulus e^L and angle t, REAL when its imaginary part is 0.
    static elementresult polarvalue(double logmodulus, double angle, double x, double y, double u, double v) {
        const complex_number z = polarparts(logmodulus, angle, x, y, u, v);
        if (z.imaginary == 0.0) return realresult(z.real, numberqualifiers);
        return hypercomplexresult(z, numberqualifiers);
    }

    // The angle is a product of the exponent and a logarithm or an angle of
    // the base. Up to LARGEANGLE its double is as good as the sine and
    // cosine of it; up to HUGEANGLE it is taken in long double and reduced
    // modulo 2 pi there; beyond, its double has lost the digits that place
    // it on the circle, and it is reduced from the exact operands
    // (reducedangle, exactnumbers.h).
    static constexpr double LARGEANGLE = 64.0, HUGEANGLE = 0x1p20;

    static bool large(double angle) { return !(std::fabs(angle) <= LARGEANGLE); }
    static bool huge(double angle) { return !(std::fabs(angle) <= HUGEANGLE); }

    // A long double angle modulo 2 pi, with 2 pi in two parts.
    static double reduced(long double angle) {
        constexpr long double TWOPI = 0xC.90FDAA22168C235p-1L, TWOPIREST = -1.0033115225336664047e-19L;
        const long double turns = std::nearbyint(angle / TWOPI);
        return double((angle - turns * TWOPI) - turns * TWOPIREST);
    }

    // A nonzero finite base and finite exponent parts, whose angle the exact
    // reduction can take.
    static bool reducible(double x, double y, double u, double v) {
        return std::isfinite(x) && std::isfinite(y) && std::isfinite(u) && std::isfinite(v) && !(x == 0.0 && y == 0.0);
    }

    // a b - c d, whose products may overflow with opposite signs (inf - inf)
    // although the difference is decided: then taken at 2^-11 and scaled
    // back, to its infinity or its value.
    static double exponentof(double a, double b, double c, double d) {
        const double e = a * b - c * d;
        if (!std::isnan(e) || std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d)) [[likely]]
            return e;
        return std::ldexp(std::ldexp(a, -11) * b - std::ldexp(c, -11) * d, 11);
    }

    // u theta, theta the angle of the base x + yi. On an axis (theta 0, pi
    // or +-pi / 2, as complexlog puts the base: a part it takes as none
    // counts as 0) the exponent is reduced exactly, modulo 2 or 4; elsewhere
    // a large product is taken again from the base's parts.
    static double angleproduct(double x, double y, double theta, double u) {
        const bool realaxis = y == 0.0 || (theta != std::atan2(y, x) && (theta == 0.0 || theta == PI));
        if (realaxis) return theta == 0.0 ? 0.0 : std::fmod(u, 2.0) * PI;
        if (x == 0.0) return std::fmod(u, 4.0) * (y > 0.0 ? PI / 2 : -PI / 2);
        const double product = theta * u;
        if (!large(product) || !reducible(x, y, u, 0.0)) [[likely]]
            return product;
        if (huge(product)) return reducedangle({angleterm::kind::angle, u, x, y}, {});
        return reduced(std::atan2(static_cast<long double>(y), static_cast<long double>(x)) * u);
    }

    // v log |x + yi|, a large product taken again from the base's parts.
    static double lengthproduct(double x, double y, double length, double v) {
        if (v == 0.0) return 0.0;
        const double product = length * v;
        if (!large(product) || !reducible(x, y, 0.0, v)) [[likely]]
            return product;
        if (huge(product)) return reducedangle({angleterm::kind::halflogsquares, v, x, y}, {});
        return reduced(std::log(std::hypot(static_cast<long double>(x), static_cast<long double>(y))) * v);
    }

    // The complex base x + yi to the exponent u + vi: modulus exp(u log|z| -
    // v theta), angle v log|z| + u theta. For a nonzero finite base and a
    // finite exponent whose modulus and angle are of ordinary size, the
    // parts come from wideparts; elsewhere from the doubles below, with the
    // rescues of large angles and of moduli beyond the range.
    static elementresult complexpower(double x, double y, double u, double v) {
        complex_number parts;
        if (wideparts(x, y, u, v, parts)) [[likely]] {
            if (parts.imaginary == 0.0) return realresult(parts.real, numberqualifiers);
            return hypercomplexresult(parts, numberqualifiers);
        }
        const complex_number base = complexlog(x, y);
        return polarvalue(exponentof(base.real, u, base.imaginary, v),
                          lengthproduct(x, y, base.real, v) + angleproduct(x, y, base.imaginary, u),
                          x, y, u, v);
    }

    // The real base a to the exponent u + vi: log |a| + pi i for a negative
    // a, whose angle pi u is reduced exactly (modulo 2, times pi).
    static elementresult realbasepower(double a, double u, double v) {
        complex_number parts;
        if (wideparts(a, 0.0, u, v, parts)) [[likely]] {
            if (parts.imaginary == 0.0) return realresult(parts.real, numberqualifiers);
            return hypercomplexresult(parts, numberqualifiers);
        }
        const double logarithm = std::log(std::fabs(a));
        double angle = logarithm * v;
        if (large(angle) && reducible(a, 0.0, u, v)) [[unlikely]] {
            if (huge(angle)) angle = reducedangle({angleterm::kind::logarithm, v, std::fabs(a), 0.0}, {});
            else angle = reduced(std::log(std::fabs(static_cast<long double>(a))) * v);
        }
        if (!(a < 0.0)) return polarvalue(logarithm * u, angle, a, 0.0, u, v);
        return polarvalue(exponentof(logarithm, u, PI, v), angle + std::fmod(u, 2.0) * PI, a, 0.0, u, v);
    }

    // A zero base: 1 to the exponent 0, as with real operands, and 0 to an
    // exponent whose real part is positive. Any other exponent is left to
    // the logarithm, which decides it through IEEE arithmetic.
    static bool zerobase(double u, double v, elementresult& result) {
        if (!(u > 0.0) && !(u == 0.0 && v == 0.0)) return false;
        result = realresult(u > 0.0 ? 0.0 : 1.0, numberqualifiers);
        return true;
    }

    // A real base to a real exponent. A negative base takes the angle of
    // the exponent times pi, the exponent first reduced modulo 2 (exactly),
    // so that a large exponent keeps the angle its fraction gives.
    static elementresult realpower(double base, double exponent) {
        if (exponent == CUBEROOTEXPONENT) return realresult(std::cbrt(base));
        if (base < 0.0 && !(std::floor(exponent) == exponent)) {
            complex_number parts;
            if (wideparts(base, 0.0, exponent, 0.0, parts)) [[likely]]
                return hypercomplexresult(parts, keepqualifiers);
            const double angle = std::fmod(exponent, 2.0) * PI;  // not 0: the exponent is not whole
            return hypercomplexresult(polarparts(std::log(std::fabs(base)) * exponent, angle, base, 0.0, exponent, 0.0),
                                      keepqualifiers);
        }
        if (exponent == 0.5) return realresult(std::sqrt(base));
        return realresult(std::pow(base, exponent));
    }

    // The square root of a complex base by the half-angle form, which
    // never subtracts (circularformulas::root), REAL when its imaginary
    // part is 0.
    static elementresult squareroot(double x, double y) {
        const complex_number r = circularformulas::root(x, y);
        if (r.imaginary == 0.0) return realresult(r.real, numberqualifiers);
        return hypercomplexresult(r, numberqualifiers);
    }

    template <uint32_t L, uint32_t R>
    static elementresult rule(const data& left, const data& right, double) {
        if constexpr (L == INTEGER && R == INTEGER) {
            const int32_t base = left.Integer.number, exponent = right.Integer.number;
            if (base == 2 && exponent >= 1 && exponent <= 30) return realresult(double(int32_t(1) << exponent));
            return realresult(std::pow(double(base), double(exponent)));
        } else if constexpr (L <= REAL && R == INTEGER) {
            return realresult(std::pow(realof<L>(left), double(right.Integer.number)));
        } else if constexpr (L <= REAL && R == REAL) {
            return realpower(realof<L>(left), right.Real.number);
        } else if constexpr (L == COMPLEX && R <= REAL) {
            const double x = left.Complex.number.real, y = left.Complex.number.imaginary, a = realof<R>(right);
            elementresult zero;
            if (x == 0.0 && y == 0.0 && zerobase(a, 0.0, zero)) return zero;
            if (a == 0.5) return squareroot(x, y);
            return complexpower(x, y, a, 0.0);
        } else if constexpr (L <= REAL) {
            const double a = realof<L>(left);
            const double u = right.Complex.number.real, v = right.Complex.number.imaginary;
            elementresult zero;
            if (a == 0.0 && zerobase(u, v, zero)) return zero;
            return realbasepower(a, u, v);
        } else {
            const double x = left.Complex.number.real, y = left.Complex.number.imaginary;
            const double u = right.Complex.number.real, v = right.Complex.number.imaginary;
            elementresult zero;
            if (x == 0.0 && y == 0.0 && zerobase(u, v, zero)) return zero;
            return complexpower(x, y, u, v);
        }
    }
};

QUENTH_DYADIC_SCALAR(power, exponentiation)
