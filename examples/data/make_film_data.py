#!/usr/bin/env python3
"""Synthetic X-ray reflectivity data of a nickel film on silicon.

Writes, into the folder of this script (or --output-dir):

  film_on_substrate.dat        the "measured" data: q_z, R, sigma_R
  film_on_substrate_model.dat  the noise-free curves: q_z, the reflectivity of
                               the sample alone, and what the instrument sees

Run:  python3 examples/data/make_film_data.py

The data stand in for a laboratory reflectometer measurement, for the example
examples/fit_film.lua. This program is written independently of tessarin: it
computes the reflectivity with the textbook Parratt recursion and Nevot-Croce
factors in plain Python (standard library only), so that fitting the data
with tessarin, and comparing tessarin's curve with the noise-free one
(tests/scripts/fit/film_data_agreement.lua), checks both programs.

Sample (true values): 187.0 Angstrom of nickel (8.9 g/cm^3) on a silicon
wafer (2.33 g/cm^3), r.m.s. roughness 6.5 Angstrom at the surface and
3.0 Angstrom at the Ni/Si face. Light: Cu K-alpha1 (8047.8 eV), sigma
polarization. Instrument: Gaussian resolution sigma_q = 0.0005 1/Angstrom,
scale 0.95 (normalisation of the incident beam), background 3e-7 (relative
to the incident beam), 1e7 incident counts per point. Points: q_z = 0.020 to
0.400 1/Angstrom in steps of 0.001 (381 points; the film's fringes are
2 pi / 187 = 0.034 1/Angstrom apart, so 34 points per fringe).

Physics, in q_z (1/Angstrom), with p = q_z / 2 and waves exp(+i k z):
  - medium j has the normal wave-vector component
      k_j = sqrt(p^2 - 2 k0^2 (delta_j - i beta_j)),   Im k_j >= 0,
    from its refractive index n_j = 1 - delta_j + i beta_j, taking
    n_j^2 = 1 - 2 delta_j + 2 i beta_j (the first-order form by which tessarin
    defines delta and beta);
  - the face from medium j to j+1 with roughness s has the Fresnel
    coefficient (sigma polarization) times the Nevot-Croce factor
      r_j = (k_j - k_{j+1}) / (k_j + k_{j+1}) * exp(E),  E = -2 k_j k_{j+1} s^2,
    where the real part of E is taken as 0 when it is positive (the wave
    evanescent on both sides, below both critical angles: the factor would
    otherwise amplify the reflection);
  - Parratt's recursion from the substrate (X = 0) up:
      X_j = (r_j + X_{j+1} e_{j+1}) / (1 + r_j X_{j+1} e_{j+1}),
      e_{j+1} = exp(2 i k_{j+1} d_{j+1}),
    and R = |X_0|^2 (L. G. Parratt, Phys. Rev. 95, 359 (1954); L. Nevot and
    P. Croce, Rev. Phys. Appl. 15, 761 (1980));
  - the instrument: I(q) = scale * (R convolved with a Gaussian of standard
    deviation sigma_q) + background. The convolution is the trapezoidal sum
    over 129 nodes from -8 to +8 sigma_q with weights exp(-x^2/2) normalised
    to 1 (for a smooth, Gaussian-weighted integrand the trapezoidal rule
    converges faster than any power of the node spacing; the nodes beyond
    8 sigma carry less than 1e-14 of the weight);
  - the counts: N = Poisson(I0 * I(q)) with I0 = 1e7, drawn with Python's
    random.Random(SEED) (the Mersenne Twister, the same numbers on every
    machine and Python 3 version) by the sampler in poisson() below;
    R = N / I0 and sigma_R = sqrt(N) / I0 (a point with no count gets
    sigma_R = 1 / I0, the error of one count).

Optical constants: the values below are tessarin's own at 8047.8 eV, printed
by examples/data/optical_constants.lua (from the built-in element data; the
test examples.film_data.constants checks that they still agree). The
independence lies in the reflectivity calculation, not in the tabulated
constants: both programs model the same sample.
"""

import argparse
import cmath
import math
import os
import random

# Printed by examples/data/optical_constants.lua: tessarin at 8047.8 eV
ENERGY_EV = 8047.8
WAVELENGTH_A = 1.5405857501e+00
FILM_DELTA = 2.4254403683e-05  # Ni, 8.9 g/cm^3
FILM_BETA = 4.9088354140e-07
SUBSTRATE_DELTA = 7.5765531055e-06  # Si, 2.33 g/cm^3
SUBSTRATE_BETA = 1.7542300750e-07
# (end of the printed lines)

# The sample (true values), lengths in Angstrom.
THICKNESS = 187.0
ROUGHNESS_SURFACE = 6.5  # vacuum / Ni
ROUGHNESS_INTERFACE = 3.0  # Ni / Si

# The instrument and the measurement.
RESOLUTION = 0.0005  # 1/Angstrom, Gaussian standard deviation sigma_q
SCALE = 0.95
BACKGROUND = 3e-7
INCIDENT_COUNTS = 1e7
Q_FIRST, Q_STEP, Q_COUNT = 0.020, 0.001, 381  # 1/Angstrom
SEED = 18

K0 = 2 * math.pi / WAVELENGTH_A  # 1/Angstrom


def normal_component(p, delta, beta):
    """k_z in a medium of index 1 - delta + i beta for p = q_z / 2 (Im >= 0)."""
    k = cmath.sqrt(p * p - 2 * K0 * K0 * complex(delta, -beta))
    return k if k.imag >= 0 else -k


def reflectivity(q):
    """Specular reflectivity of the sample alone (sigma polarization)."""
    p = q / 2
    k = [complex(p, 0), normal_component(p, FILM_DELTA, FILM_BETA),
         normal_component(p, SUBSTRATE_DELTA, SUBSTRATE_BETA)]
    thickness = [0.0, THICKNESS, 0.0]
    roughness = [ROUGHNESS_SURFACE, ROUGHNESS_INTERFACE]
    x = 0j  # nothing comes back from inside the substrate
    for j in (1, 0):
        r = (k[j] - k[j + 1]) / (k[j] + k[j + 1])
        exponent = -2 * k[j] * k[j + 1] * roughness[j] ** 2
        if exponent.real > 0:
            exponent = complex(0, exponent.imag)
        r *= cmath.exp(exponent)
        e = cmath.exp(2j * k[j + 1] * thickness[j + 1])
        x = (r + x * e) / (1 + r * x * e)
    return abs(x) ** 2


# Trapezoidal nodes of the Gaussian resolution, in units of sigma_q.
RESOLUTION_NODES = [i / 8 for i in range(-64, 65)]
_weights = [math.exp(-x * x / 2) for x in RESOLUTION_NODES]
RESOLUTION_WEIGHTS = [w / sum(_weights) for w in _weights]


def instrument(q):
    """What the reflectometer sees at q, relative to the incident beam."""
    smeared = sum(w * reflectivity(q + x * RESOLUTION)
                  for x, w in zip(RESOLUTION_NODES, RESOLUTION_WEIGHTS))
    return SCALE * smeared + BACKGROUND


def poisson(rng, mean):
    """A Poisson-distributed count with the given mean.

    Below a mean of 30: Knuth's multiplication method (TAOCP vol. 2,
    3.4.1): multiply uniform numbers until the product falls to exp(-mean);
    the count is the number of factors less one. From 30 on (where exp(-mean)
    would need many factors, and underflows for large means): Hoermann's
    transformed rejection with squeeze, PTRS (W. Hoermann, Insurance:
    Mathematics and Economics 12, 39 (1993)), exact for means of 10 and more.
    """
    if mean < 30:
        limit = math.exp(-mean)
        count, product = 0, rng.random()
        while product > limit:
            count += 1
            product *= rng.random()
        return count
    slam = math.sqrt(mean)
    loglam = math.log(mean)
    b = 0.931 + 2.53 * slam
    a = -0.059 + 0.02483 * b
    inv_alpha = 1.1239 + 1.1328 / (b - 3.4)
    vr = 0.9277 - 3.6224 / (b - 2)
    while True:
        u = rng.random() - 0.5
        v = rng.random()
        us = 0.5 - abs(u)
        k = math.floor((2 * a / us + b) * u + mean + 0.43)
        if us >= 0.07 and v <= vr:
            return k
        if k < 0 or (us < 0.013 and v > us):
            continue
        if (math.log(v) + math.log(inv_alpha) - math.log(a / (us * us) + b)
                <= -mean + k * loglam - math.lgamma(k + 1)):
            return k


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output-dir", default=here,
                        help="folder for the two files (default: beside this script)")
    args = parser.parse_args()

    q_values = [round(Q_FIRST + i * Q_STEP, 6) for i in range(Q_COUNT)]
    sample = [reflectivity(q) for q in q_values]
    seen = [instrument(q) for q in q_values]
    rng = random.Random(SEED)
    counts = [poisson(rng, INCIDENT_COUNTS * s) for s in seen]

    about = (
        "# Synthetic specular X-ray reflectivity: 187.0 A Ni (8.9 g/cm^3) on Si (2.33 g/cm^3),\n"
        "# roughness 6.5 A (surface) and 3.0 A (Ni/Si); Cu K-alpha1 (8047.8 eV), sigma\n"
        "# polarization; resolution sigma_q 0.0005 1/A, scale 0.95, background 3e-7.\n"
        "# Made by examples/data/make_film_data.py (Parratt recursion, Nevot-Croce factors).\n")
    with open(os.path.join(args.output_dir, "film_on_substrate.dat"), "w") as out:
        out.write(about)
        out.write("# Poisson counts of 1e7 incident photons per point (seed %d):\n" % SEED)
        out.write("# R = counts / 1e7, sigma_R = sqrt(counts) / 1e7 (1 / 1e7 for no count).\n")
        out.write("# q_z (1/A)   R                sigma_R\n")
        for q, n in zip(q_values, counts):
            out.write("%.4f  %.8e  %.4e\n"
                      % (q, n / INCIDENT_COUNTS, math.sqrt(max(n, 1)) / INCIDENT_COUNTS))
    with open(os.path.join(args.output_dir, "film_on_substrate_model.dat"), "w") as out:
        out.write(about)
        out.write("# Noise-free: R of the sample alone, and scale * (R * resolution) + background.\n")
        out.write("# q_z (1/A)   R_sample            R_instrument\n")
        for q, r, s in zip(q_values, sample, seen):
            out.write("%.4f  %.12e  %.12e\n" % (q, r, s))


if __name__ == "__main__":
    main()
