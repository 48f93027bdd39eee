#!/usr/bin/env python3
"""Reference values of the natural cubic spline for test_pump_curve.cpp.

Solved in exact rational arithmetic in the textbook form (second derivatives
S''_i from the full linear system with S''_0 = S''_{n-1} = 0, Gaussian
elimination, then the piecewise cubic in its symmetric form), so it shares
nothing with the program's sweep. Prints the C++ table rows.
"""
from fractions import Fraction as F

SETS = {
    "three": [(10, 80), (100, 70), (200, 50)],
    "five": [(0, 120), (50, 118), (120, 110), (200, 95), (320, 60)],
    "wavy": [(0, 10), (1, 30), (3, 5), (4, 20)],
}
QUERIES = {
    "three": [10, 25.5, 55, 99.75, 100, 130, 180.25, 200],
    "five": [0, 12.5, 50, 77, 119, 160.5, 250, 319, 320],
    "wavy": [0, 0.25, 0.5, 1, 1.5, 2.75, 3.5, 4],
}


def second_derivatives(pts):
    n = len(pts)
    x = [F(p[0]) for p in pts]
    y = [F(p[1]) for p in pts]
    a = [[F(0)] * n for _ in range(n)]
    b = [F(0)] * n
    a[0][0] = a[n - 1][n - 1] = F(1)
    for i in range(1, n - 1):
        h0, h1 = x[i] - x[i - 1], x[i + 1] - x[i]
        a[i][i - 1] = h0 / 6
        a[i][i] = (h0 + h1) / 3
        a[i][i + 1] = h1 / 6
        b[i] = (y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0
    for c in range(n):
        p = next(r for r in range(c, n) if a[r][c] != 0)
        a[c], a[p] = a[p], a[c]
        b[c], b[p] = b[p], b[c]
        for r in range(n):
            if r != c and a[r][c] != 0:
                f = a[r][c] / a[c][c]
                a[r] = [u - f * v for u, v in zip(a[r], a[c])]
                b[r] -= f * b[c]
    return x, y, [b[i] / a[i][i] for i in range(n)]


def value(pts, q):
    x, y, m = second_derivatives(pts)
    q = F(q)
    i = max(k for k in range(len(x) - 1) if x[k] <= q) if q < x[-1] else len(x) - 2
    h = x[i + 1] - x[i]
    l, r = x[i + 1] - q, q - x[i]
    return (m[i] * l**3 / (6 * h) + m[i + 1] * r**3 / (6 * h)
            + (y[i] / h - m[i] * h / 6) * l + (y[i + 1] / h - m[i + 1] * h / 6) * r)


for name, pts in SETS.items():
    for q in QUERIES[name]:
        print(f'    {{"{name}", {q!r}, {float(value(pts, q))!r}}},')
