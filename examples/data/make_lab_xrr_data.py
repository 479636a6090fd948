#!/usr/bin/env python3
"""Synthetic laboratory X-ray reflectivity scan of a capped Ta film, as XRDML.

Writes, into the folder of this script (or --output-dir):

  ta_film_lab.xrdml        the "measured" 2Theta-Omega scan as a PANalytical
                           diffractometer writes it: 2Theta and Omega from
                           start to end, raw detector counts, the counting
                           time and the attenuation factor of each point
  ta_film_lab_model.dat    the noise-free curves against 2Theta: the
                           reflectivity of the sample alone (sigma and pi),
                           and the count rate the detector sees (cps)

Run:  python3 examples/data/make_lab_xrr_data.py

The data stand in for a laboratory reflectometer measurement, for the example
examples/fit_lab_xrr.lua. This program is written independently of tessarin:
it computes the reflectivity with the textbook Parratt recursion and
Nevot-Croce factors in plain Python (standard library only), convolves it
with the angular resolution on the angle axis and applies the footprint and
the zero error of the goniometer in angle, as the instrument does, so that
fitting the file with tessarin (which works on q_z) checks both programs.

Sample (true values), from the top: an Al2O3 cap of 32.0 Angstrom
(3.5 g/cm^3) on 215.0 Angstrom of Ta (16.3 g/cm^3, a little below bulk as
sputtered films are) on a silicon wafer (2.33 g/cm^3) with 14.0 Angstrom of
native SiO2 (2.2 g/cm^3). Roughness (r.m.s.): 4.5 Angstrom at the surface,
4.0 at Al2O3/Ta, 3.0 at Ta/SiO2, 2.0 at SiO2/Si.

Instrument: Cu K-alpha1 from the tube (lambda = 1.5405980 Angstrom) after a
parabolic mirror, unpolarized; angular resolution sigma_theta = 0.004 deg
(Gaussian, in the glancing angle); a uniform beam 0.1 mm high on a sample
10 mm long; a zero error of the goniometer: the sample sees theta + 0.003 deg
where the file says theta (theta = 2Theta / 2 = Omega here); direct beam
2.0e7 counts per second (cps) at scale 1, of which the sample sees
SCALE = 0.92 (the mirror and slits as aligned); detector background
0.4 cps. Scan: 2Theta 0.10 to 6.00 deg in steps of 0.01 deg (591 points),
2.0 s per point; below 2Theta = 2.00 deg an attenuator of factor 98.2 is in
the beam (the counts in the file are what came through it).

Physics, with theta the glancing angle, k0 = 2 pi / lambda, p = k0 sin(theta):
  - medium j has the normal wave-vector component
      k_j = sqrt(p^2 - 2 k0^2 (delta_j - i beta_j)),   Im k_j >= 0,
    and permittivity eps_j = 1 - 2 delta_j + 2 i beta_j;
  - the face from medium j to j+1 with roughness s has the Fresnel
    coefficient times the Nevot-Croce factor exp(E), E = -2 k_j k_{j+1} s^2
    (the real part of E taken as 0 where it is positive):
      sigma: r_j = (k_j - k_{j+1}) / (k_j + k_{j+1}),
      pi:    r_j = (eps_{j+1} k_j - eps_j k_{j+1}) / (eps_{j+1} k_j + eps_j k_{j+1});
  - Parratt's recursion from the substrate up,
      X_j = (r_j + X_{j+1} e_{j+1}) / (1 + r_j X_{j+1} e_{j+1}),
      e_{j+1} = exp(2 i k_{j+1} d_{j+1}),  R = |X_0|^2
    (L. G. Parratt, Phys. Rev. 95, 359 (1954); L. Nevot and P. Croce, Rev.
    Phys. Appl. 15, 761 (1980)); unpolarized light: (R_sigma + R_pi) / 2;
  - the footprint: the fraction of the beam on the sample,
      F(theta) = min(1, L sin(theta) / h);
  - the instrument: rate(theta) = I0 * (SCALE * sum_k w_k F R (theta + OFFSET
    + x_k sigma_theta) + BACKGROUND), a trapezoidal sum over 129 nodes x_k
    from -8 to +8 with weights exp(-x^2/2) normalised to 1;
  - the counts: N = Poisson(rate * time / attenuation), drawn with Python's
    random.Random(SEED) (the Mersenne Twister) by the sampler poisson() of
    make_film_data.py.

Optical constants: tessarin's own at the wavelength above, printed by
examples/data/optical_constants.lua (from the built-in element data; the test
examples.lab_data.constants checks that they still agree). The independence
lies in the reflectivity calculation and the instrument, not in the tabulated
constants: both programs model the same sample.
"""

import argparse
import cmath
import math
import os
import random

# The Poisson sampler of the film data (Knuth below a mean of 30, Hoermann's
# PTRS above), from the generator beside this one.
from make_film_data import poisson

# Printed by examples/data/optical_constants.lua: tessarin at 1.540598 Angstrom
LAB_WAVELENGTH_A = 1.540598
CAP_DELTA = 1.1123534262e-05  # Al2O3, 3.5 g/cm^3
CAP_BETA = 1.2891673949e-07
METAL_DELTA = 3.8759210600e-05  # Ta, 16.3 g/cm^3
METAL_BETA = 3.0126166336e-06
OXIDE_DELTA = 7.1209044592e-06  # SiO2, 2.2 g/cm^3
OXIDE_BETA = 9.2432993998e-08
WAFER_DELTA = 7.5766746855e-06  # Si, 2.33 g/cm^3
WAFER_BETA = 1.7542846751e-07
# (end of the printed lines)

# The sample (true values), from the top; lengths in Angstrom.
LAYERS = [  # (name, delta, beta, thickness)
    ("Al2O3", CAP_DELTA, CAP_BETA, 32.0),
    ("Ta", METAL_DELTA, METAL_BETA, 215.0),
    ("SiO2", OXIDE_DELTA, OXIDE_BETA, 14.0),
]
WAFER = (WAFER_DELTA, WAFER_BETA)
ROUGHNESS = [4.5, 4.0, 3.0, 2.0]  # surface, Al2O3/Ta, Ta/SiO2, SiO2/Si

# The instrument and the measurement.
SIGMA_THETA_DEG = 0.004
OFFSET_DEG = 0.003
SAMPLE_LENGTH_MM = 10.0
BEAM_HEIGHT_MM = 0.1
DIRECT_BEAM_CPS = 2.0e7
SCALE = 0.92
BACKGROUND_CPS = 0.4
COUNTING_TIME_S = 2.0
ATTENUATION = 98.2
ATTENUATOR_BELOW_2THETA = 2.00
TWO_THETA_FIRST, TWO_THETA_STEP, POINTS = 0.10, 0.01, 591  # degrees
SEED = 7

K0 = 2 * math.pi / LAB_WAVELENGTH_A  # 1/Angstrom


def normal_component(p, delta, beta):
    """k_z in a medium of index 1 - delta + i beta (Im >= 0)."""
    k = cmath.sqrt(p * p - 2 * K0 * K0 * complex(delta, -beta))
    return k if k.imag >= 0 else -k


def reflectivity(theta_deg, pi_polarization):
    """Specular reflectivity of the sample alone at the glancing angle."""
    p = K0 * math.sin(math.radians(theta_deg))
    media = [(0.0, 0.0)] + [(d, b) for _, d, b, _ in LAYERS] + [WAFER]
    k = [normal_component(p, d, b) for d, b in media]
    eps = [complex(1 - 2 * d, 2 * b) for d, b in media]
    thickness = [0.0] + [t for _, _, _, t in LAYERS] + [0.0]
    x = 0j  # nothing comes back from inside the wafer
    for j in range(len(media) - 2, -1, -1):
        if pi_polarization:
            a, b = eps[j + 1] * k[j], eps[j] * k[j + 1]
        else:
            a, b = k[j], k[j + 1]
        r = (a - b) / (a + b)
        exponent = -2 * k[j] * k[j + 1] * ROUGHNESS[j] ** 2
        if exponent.real > 0:
            exponent = complex(0, exponent.imag)
        r *= cmath.exp(exponent)
        e = cmath.exp(2j * k[j + 1] * thickness[j + 1])
        x = (r + x * e) / (1 + r * x * e)
    return abs(x) ** 2


def footprint(theta_deg):
    """Fraction of a uniform beam that falls on the sample."""
    return min(1.0, SAMPLE_LENGTH_MM * math.sin(math.radians(theta_deg)) / BEAM_HEIGHT_MM)


# Trapezoidal nodes of the Gaussian resolution, in units of sigma_theta.
RESOLUTION_NODES = [i / 8 for i in range(-64, 65)]
_weights = [math.exp(-x * x / 2) for x in RESOLUTION_NODES]
RESOLUTION_WEIGHTS = [w / sum(_weights) for w in _weights]


def rate(theta_deg):
    """What the detector sees (cps) where the file says theta."""
    seen = 0.0
    for x, w in zip(RESOLUTION_NODES, RESOLUTION_WEIGHTS):
        theta = theta_deg + OFFSET_DEG + x * SIGMA_THETA_DEG
        unpolarized = (reflectivity(theta, False) + reflectivity(theta, True)) / 2
        seen += w * footprint(theta) * unpolarized
    return DIRECT_BEAM_CPS * (SCALE * seen + BACKGROUND_CPS / DIRECT_BEAM_CPS)


XRDML_HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<xrdMeasurements xmlns="http://www.xrdml.com/XRDMeasurement/1.5" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" status="Completed">
\t<comment>
\t\t<entry>Configuration=Reflectivity, Owner=User-1</entry>
\t\t<entry>Synthetic scan made by examples/data/make_lab_xrr_data.py (Parratt recursion, Nevot-Croce factors): Al2O3 32.0 A / Ta 215.0 A / SiO2 14.0 A on Si; roughness 4.5, 4.0, 3.0, 2.0 A; sigma_theta 0.004 deg, offset 0.003 deg, scale 0.92, background 0.4 cps</entry>
\t\t<entry>Direct beam 2.0E7 cps, measured with the attenuator</entry>
\t</comment>
\t<sample type="To be analyzed">
\t\t<id>TA-215</id>
\t\t<name>Al2O3 / Ta on Si(100)</name>
\t</sample>
\t<xrdMeasurement measurementType="Scan" status="Completed" sampleMode="Reflection">
\t\t<comment>
\t\t\t<entry>XRR, 2Theta-Omega, sample 10 mm, beam 0.1 mm, attenuator below 2.00 deg</entry>
\t\t</comment>
\t\t<usedWavelength intended="K-Alpha 1">
\t\t\t<kAlpha1 unit="Angstrom">1.5405980</kAlpha1>
\t\t\t<kAlpha2 unit="Angstrom">1.5444260</kAlpha2>
\t\t\t<kBeta unit="Angstrom">1.3922500</kBeta>
\t\t\t<ratioKAlpha2KAlpha1>0.0000</ratioKAlpha2KAlpha1>
\t\t</usedWavelength>
\t\t<incidentBeamPath>
\t\t\t<xRayTube name="Cu LFF" id="1">
\t\t\t\t<tension unit="kV">45</tension>
\t\t\t\t<current unit="mA">40</current>
\t\t\t\t<anodeMaterial>Cu</anodeMaterial>
\t\t\t</xRayTube>
\t\t</incidentBeamPath>
\t\t<scan appendNumber="0" mode="Pre-set time" scanAxis="2Theta-Omega" status="Completed">
\t\t\t<header>
\t\t\t\t<startTimeStamp>2026-11-20T09:14:05+01:00</startTimeStamp>
\t\t\t\t<endTimeStamp>2026-11-20T09:24:28+01:00</endTimeStamp>
\t\t\t\t<author>
\t\t\t\t\t<name>User-1</name>
\t\t\t\t</author>
\t\t\t</header>
\t\t\t<dataPoints>
"""

XRDML_TAIL = """\t\t\t</dataPoints>
\t\t</scan>
\t</xrdMeasurement>
</xrdMeasurements>
"""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output-dir", default=here,
                        help="folder for the two files (default: beside this script)")
    args = parser.parse_args()

    two_theta = [round(TWO_THETA_FIRST + i * TWO_THETA_STEP, 6) for i in range(POINTS)]
    rates = [rate(t / 2) for t in two_theta]
    attenuation = [ATTENUATION if t < ATTENUATOR_BELOW_2THETA else 1.0 for t in two_theta]
    rng = random.Random(SEED)
    counts = [poisson(rng, r * COUNTING_TIME_S / a) for r, a in zip(rates, attenuation)]

    last = two_theta[-1]
    with open(os.path.join(args.output_dir, "ta_film_lab.xrdml"), "w") as out:
        out.write(XRDML_HEAD)
        out.write('\t\t\t\t<positions axis="2Theta" unit="deg">\n')
        out.write("\t\t\t\t\t<startPosition>%.4f</startPosition>\n" % two_theta[0])
        out.write("\t\t\t\t\t<endPosition>%.4f</endPosition>\n" % last)
        out.write("\t\t\t\t</positions>\n")
        out.write('\t\t\t\t<positions axis="Omega" unit="deg">\n')
        out.write("\t\t\t\t\t<startPosition>%.4f</startPosition>\n" % (two_theta[0] / 2))
        out.write("\t\t\t\t\t<endPosition>%.4f</endPosition>\n" % (last / 2))
        out.write("\t\t\t\t</positions>\n")
        out.write('\t\t\t\t<commonCountingTime unit="seconds">%.2f</commonCountingTime>\n'
                  % COUNTING_TIME_S)
        out.write("\t\t\t\t<beamAttenuationFactors>%s</beamAttenuationFactors>\n"
                  % " ".join("%.4f" % a for a in attenuation))
        out.write('\t\t\t\t<intensities unit="counts">%s</intensities>\n'
                  % " ".join(str(n) for n in counts))
        out.write(XRDML_TAIL)
    with open(os.path.join(args.output_dir, "ta_film_lab_model.dat"), "w") as out:
        out.write("# Noise-free curves of ta_film_lab.xrdml, made by make_lab_xrr_data.py:\n")
        out.write("# the reflectivity of the sample alone at theta = 2Theta / 2 (no offset,\n")
        out.write("# no resolution, no footprint) for sigma and pi polarization, and the\n")
        out.write("# detector's rate (cps) with the whole instrument.\n")
        out.write("# 2Theta (deg)  R_sigma  R_pi  rate_cps\n")
        for t, r in zip(two_theta, rates):
            out.write("%.4f  %.12e  %.12e  %.12e\n"
                      % (t, reflectivity(t / 2, False), reflectivity(t / 2, True), r))


if __name__ == "__main__":
    main()
