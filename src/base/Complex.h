// Complex: two doubles, real part first.  Arrays of Complex are contiguous
// arrays of 2n doubles (re, im, re, im, ...), a layout the beam wave vectors
// and the field vectors rely on.
#pragma once

#include <cmath>

namespace tessarin {

struct Complex {
    double re = 0.0;
    double im = 0.0;

    constexpr Complex() = default;
    constexpr Complex(double real, double imag = 0.0) : re(real), im(imag) {}

    Complex& operator+=(const Complex& b) {
        re += b.re;
        im += b.im;
        return *this;
    }
    Complex& operator-=(const Complex& b) {
        re -= b.re;
        im -= b.im;
        return *this;
    }
    Complex& operator*=(const Complex& b) {
        double r = re * b.re - im * b.im;
        im = re * b.im + im * b.re;
        re = r;
        return *this;
    }
    Complex& operator*=(double s) {
        re *= s;
        im *= s;
        return *this;
    }
};

inline constexpr Complex operator+(Complex a, Complex b) {
    return {a.re + b.re, a.im + b.im};
}
inline constexpr Complex operator-(Complex a, Complex b) {
    return {a.re - b.re, a.im - b.im};
}
inline constexpr Complex operator-(Complex a) {
    return {-a.re, -a.im};
}
inline constexpr Complex operator*(Complex a, Complex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline constexpr Complex operator*(Complex a, double s) {
    return {a.re * s, a.im * s};
}
inline constexpr Complex operator*(double s, Complex a) {
    return {a.re * s, a.im * s};
}
inline constexpr Complex operator/(Complex a, double s) {
    return {a.re / s, a.im / s};
}
inline constexpr bool operator==(Complex a, Complex b) {
    return a.re == b.re && a.im == b.im;
}
inline constexpr bool operator!=(Complex a, Complex b) {
    return !(a == b);
}

inline constexpr Complex Conj(Complex a) {
    return {a.re, -a.im};
}
inline constexpr double Norm2(Complex a) {
    return a.re * a.re + a.im * a.im;
}

// Overflow-safe modulus: m = max(|a|, |b|), m * sqrt((a/m)^2 + (b/m)^2).
inline double Modulus(Complex z) {
    double a = std::fabs(z.re), b = std::fabs(z.im);
    double m = a > b ? a : b;
    if (m == 0.0) return 0.0;
    a /= m;
    b /= m;
    return m * std::sqrt(a * a + b * b);
}

// a / b, as multiplication by the conjugate over the squared modulus.
inline constexpr Complex operator/(Complex a, Complex b) {
    double d = b.re * b.re + b.im * b.im;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}

// exp(z) = e^re (cos im + i sin im).
inline Complex Exp(Complex z) {
    double e = std::exp(z.re);
    return {e * std::cos(z.im), e * std::sin(z.im)};
}

// exp(i x) = e^{-Im x} (cos Re x + i sin Re x).
inline Complex ExpI(Complex x) {
    return Exp(Complex(-x.im, x.re));
}

} // namespace tessarin
