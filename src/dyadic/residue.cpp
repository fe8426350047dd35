// residue.cpp: RESIDUE, the left value modulo the right one, element by element.
//
// The element rules of residue, the policy of `residue` on the dyadic engine.
// The left operand x is reduced modulo the right one m.
//
// - Integers and reals: x - m * floor(x / m), so a result is 0 or has the sign
//   of m. Two INTEGER cells are reduced exactly in 64-bit integers (the
//   smallest integer modulo -1 is 0, not an overflow); any other pair exactly
//   in 64-bit reals (`realresidue`), where IEEE arithmetic decides infinities
//   and NaNs, with no tolerance and no snapping to 0 or m. A zero modulus (-0.0 too) leaves x as
//   it is, in its own type: no division by zero is ever made.
// - With a COMPLEX operand: x - m * floor(x / m) with the complex floor that
//   raises the part with the larger fraction when the two fractions add up to
//   1 or more. Finite operands are reduced exactly (exactcomplexresidue), so
//   that the floor is that of the exact quotient however large or small it
//   is, and a real value gives the real part the REAL residue gives; a NaN,
//   an infinity or a zero modulus takes the double formula, whose IEEE
//   results decide (a zero modulus gives NaN parts). The
//   result is COMPLEX, _NUMBER_ with subdetail 0; INTEGER and REAL results keep
//   the qualifiers of the cell they overwrite.
// - Quaternions and octonions are refused (994, or 162 as the grid says);
//   characters and addresses at the entry (17). Not commutative: the rule
//   always gets (left, right), also when the scalar is on the right.

#include <cmath>
#include <cstdint>

#include "core/operationtable.h"
#include "dyadic/exactnumbers.h"
#include "dyadic/policy.h"
#include "dyadic/scalarfunction.h"
#include "number/arithmetics.h"
#include "number/hypercomplex.h"

// The complex floor of the quotient (qr, qi): the floors of the parts, the
// one with the larger fraction raised by one when the two fractions add up to
// 1 or more (on a tie the real part; a NaN takes the imaginary one).
inline complex_number complexfloor(double qr, double qi) {
    const double flr = std::floor(qr), fli = std::floor(qi);
    const double dfr = qr - flr, dfi = qi - fli;
    if (dfr + dfi < 1.0) return {flr, fli};
    if (dfr >= dfi) return {flr + 1.0, fli};
    return {flr, fli + 1.0};
}

inline elementresult complexresult(const complex_number& z) { return hypercomplexresult(z, numberqualifiers); }

// x - m * floor(x / m) for reals, m not zero. For finite operands it is
// computed exactly: the remainder of fmod, moved into the sign of m; the
// product formula loses every digit once x / m passes 2^53. A zero result is
// +0, as the formula gives it. Infinite and NaN operands keep the formula,
// whose IEEE results decide them.
inline double realresidue(double x, double m) {
    if (std::isfinite(x) && std::isfinite(m)) [[likely]] {
        double r = std::fmod(x, m);
        if (r == 0.0) return 0.0;
        if ((r < 0.0) != (m < 0.0)) r += m;
        return r;
    }
    return x - std::floor(x / m) * m;
}

// A real or complex operand as a complex number.
template <uint32_t Type>
inline complex_number complexof(const data& cell) {
    if constexpr (Type == COMPLEX) return cell.Complex.number;
    else return {realof<Type>(cell), 0.0};
}

// The residue with a complex operand in plain double arithmetic, where a NaN,
// an infinity or a zero modulus leaves IEEE arithmetic to decide (NaN parts).
template <uint32_t L, uint32_t R>
inline complex_number formularesidue(const data& left, const data& right) {
    if constexpr (L == COMPLEX && R == COMPLEX) {
        const double xr = left.Complex.number.real, xi = left.Complex.number.imaginary;
        const double mr = right.Complex.number.real, mi = right.Complex.number.imaginary;
        const double norm = mr * mr + mi * mi;
        const complex_number f = complexfloor((xr * mr + xi * mi) / norm, (xi * mr - xr * mi) / norm);
        return {xr - (mr * f.real - mi * f.imaginary), xi - (mr * f.imaginary + mi * f.real)};
    } else if constexpr (L == COMPLEX) {
        const double xr = left.Complex.number.real, xi = left.Complex.number.imaginary;
        const double a = realof<R>(right);
        const complex_number f = complexfloor(xr / a, xi / a);
        return {xr - a * f.real, xi - a * f.imaginary};
    } else {
        static_assert(R == COMPLEX, "a pair with a complex operand");
        // The real x has no imaginary part: the result's is the product's
        // negated, -0.0 when that is zero.
        const double a = realof<L>(left);
        const double mr = right.Complex.number.real, mi = right.Complex.number.imaginary;
        const double norm = mr * mr + mi * mi;
        const complex_number f = complexfloor((a * mr) / norm, ((-a) * mi) / norm);
        return {a - (mr * f.real - mi * f.imaginary), -(mr * f.imaginary + mi * f.real)};
    }
}

struct residuation : complexgrid<residuation> {

    static int32_t integerresidue(int32_t x, int32_t m) {
        if (m == 0) return x;
        int64_t r = int64_t(x) % m;
        if (r != 0 && (r < 0) != (m < 0)) r += m;
        return static_cast<int32_t>(r);
    }

    template <uint32_t L, uint32_t R>
    static elementresult rule(const data& left, const data& right, double) {
        if constexpr (L == INTEGER && R == INTEGER) {
            return integerresult(integerresidue(left.Integer.number, right.Integer.number));
        } else if constexpr (L <= REAL && R <= REAL) {
            const double m = realof<R>(right);
            if (m == 0.0) return copyof<L>(left);
            const double x = realof<L>(left);
            return realresult(realresidue(x, m));
        } else {
            const complex_number x = complexof<L>(left), m = complexof<R>(right);
            if (std::isfinite(x.real) && std::isfinite(x.imaginary) && std::isfinite(m.real) &&
                std::isfinite(m.imaginary) && !(m.real == 0.0 && m.imaginary == 0.0)) [[likely]]
                return complexresult(exactcomplexresidue(x.real, x.imaginary, m.real, m.imaginary, L != COMPLEX));
            return complexresult(formularesidue<L, R>(left, right));
        }
    }
};

QUENTH_DYADIC_SCALAR(residue, residuation)
