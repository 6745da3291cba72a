#ifndef KYRX_ENGINE_CLAMPEDSPLINE_H
#define KYRX_ENGINE_CLAMPEDSPLINE_H

#include <cmath>
#include <vector>

/// The equations of the cubic spline whose first derivative is 0 at its
/// first and last knot, shared by the one- and three-dimensional splines.
/// S is the arithmetic (every stored intermediate is an S); V the value at
/// a knot (a number or a point).
struct ClampedSpline {
    /// Second derivatives m[0 .. n-1] of the spline through n knots at unit
    /// spacing, from the differences d (d[i] = y[i] - y[i-1]; d[0] unused).
    /// Fewer than two knots give second derivatives of 0.
    template <class S, class V>
    static void unitSecondDerivatives(const V* d, V* m, int n)
    {
        if (n < 2) {
            for (int i = 0; i < n; ++i) m[i] = V();
            return;
        }
        std::vector<S> gamma(static_cast<size_t>(n));
        std::vector<V> u(static_cast<size_t>(n));
        gamma[0] = S(-0.5);
        u[0] = d[1] * S(3);
        for (int i = 1; i <= n - 2; ++i) {
            const S p = gamma[i - 1] + S(4);
            gamma[i] = S(-1) / p;
            u[i] = ((d[i + 1] - d[i]) * S(6) - u[i - 1]) / p;
        }
        m[n - 1] = (d[n - 1] * S(-6) - u[n - 2]) / (gamma[n - 2] + S(2));
        for (int k = n - 2; k >= 0; --k) m[k] = m[k + 1] * gamma[k] + u[k];
    }

    /// The value at x between the unit-spaced knots lo = floor(x) and
    /// hi = ceil(x), lo < hi.
    template <class S, class V>
    static V unitValue(const V* y, const V* m, int lo, int hi, S x)
    {
        const S a = static_cast<S>(hi) - x, b = x - static_cast<S>(lo);
        const S ca = (a * a * a - a) / S(6), cb = (b * b * b - b) / S(6);
        return y[lo] * a + y[hi] * b + m[lo] * ca + m[hi] * cb;
    }

    /// Second derivatives y2[0 .. n-1] of the knot index as a function of
    /// increasing knot values, from their differences d (d[i] = values[i] -
    /// values[i-1]): the slope of segment i is 1 / d[i].
    template <class S>
    static void indexSecondDerivatives(const S* d, S* y2, int n)
    {
        if (n < 2) {
            for (int i = 0; i < n; ++i) y2[i] = S(0);
            return;
        }
        std::vector<S> u(static_cast<size_t>(n));
        y2[0] = S(-0.5);
        u[0] = S(3) / (d[1] * d[1]);
        for (int i = 1; i <= n - 2; ++i) {
            const S sig = d[i] / (d[i] + d[i + 1]);
            const S p = sig * y2[i - 1] + S(2);
            y2[i] = (sig - S(1)) / p;
            u[i] = (S(6) * (S(1) / d[i + 1] - S(1) / d[i]) / (d[i + 1] + d[i]) - sig * u[i - 1]) / p;
        }
        y2[n - 1] = (S(-6) / (d[n - 1] * d[n - 1]) - u[n - 2]) / (y2[n - 2] + S(2));
        for (int k = n - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
    }

    /// The fractional index at value v between the knots klo and khi.
    template <class S>
    static S indexValue(const S* values, const S* y2, int klo, int khi, S v)
    {
        const S h = values[khi] - values[klo];
        if (h == S(0)) return (static_cast<S>(klo) + static_cast<S>(khi)) / S(2);
        const S a = (values[khi] - v) / h, b = (v - values[klo]) / h;
        return static_cast<S>(klo) * a + static_cast<S>(khi) * b +
            ((a * a * a - a) * y2[klo] + (b * b * b - b) * y2[khi]) * (h * h) / S(6);
    }

    /// Narrows the bracket (low, high) of knot values around v, starting from
    /// the one found last, so that a value moving slowly is found in a step
    /// or two; values[0] <= v <= values[n-1].
    template <class S>
    static void hunt(const S* values, int n, int& low, int& high, S v)
    {
        if (low < 0 || low > n - 1) low = 0;
        if (high < 0 || high > n - 1) high = n - 1;
        int klo, khi;
        if (values[low] > v) {
            khi = low;
            klo = (low > 0 && v >= values[low - 1]) ? low - 1 : 0;
        } else if (v >= values[high]) {
            klo = high;
            khi = (high + 1 < n && values[high + 1] > v) ? high + 1 : n - 1;
        } else {
            klo = low;
            khi = high;
        }
        while (khi - klo > 1) {
            const int k = (khi + klo) / 2;
            if (values[k] > v)
                khi = k;
            else
                klo = k;
        }
        low = klo;
        high = khi;
    }
};

#endif
