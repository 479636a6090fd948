// Homogeneous films, multilayers and rough interfaces built with the real
// builder against an exact transfer-matrix calculation of the same
// dielectric profile written here.
#include "FilmFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace film;

namespace {

// Four media made of scalar atoms, one atom per 3 x 3 Angstrom cell and
// slab: dense (3 Angstrom slabs) and light (2 Angstrom slabs), each with and
// without absorption.  Homogeneous layers D, L (absorbing), DC, LC (clear) of
// 10 and 20 slabs.
struct Medium {
    const char* name;
    double f1, f2; // electrons
    double d;      // slab thickness, Angstrom
    int slabs;     // slabs per layer
};
const Medium kMedia[] = {{"D", 26.0, 3.5, 3.0, 10},
                         {"L", 8.0, 0.1, 2.0, 20},
                         {"DC", 26.0, 0.0, 3.0, 10},
                         {"LC", 8.0, 0.0, 2.0, 20}};

struct Stack {
    Film f;
    Stack() {
        for (int i = 0; i < 4; ++i) {
            f.Plane(kMedia[i].d, f.Atom(kMedia[i].f1, kMedia[i].f2));
            const std::string text =
                std::to_string(kMedia[i].slabs) + "*(" + std::to_string(i) + ")";
            f.Hom(kMedia[i].name, text.c_str());
        }
    }
    // The layer of medium i as the transfer-matrix calculation sees it.
    Layer Of(int i, double thicknessScale = 1.0) const {
        const Medium& m = kMedia[i];
        return {Dielectric(cplx(m.f1, -m.f2), 1.0 / (9.0 * m.d), f.K0()),
                m.d * m.slabs * thicknessScale};
    }
};

void ExpectStackMatches(Film& f, const std::vector<Layer>& layers, double alpha,
                        const std::string& what) {
    const auto stack = f.Run();
    for (int p = 0; p < 2; ++p) {
        cplx r, t;
        TransferMatrixFilm(layers, f.K0(), f.Q(), f.Kz(), p == 0, &r, &t);
        SCOPED_TRACE(what + " alpha " + std::to_string(alpha) + (p == 0 ? " pi" : " sigma"));
        EXPECT_LT(Rel(C(stack->Rf[p][p]), r), 5e-10);
        EXPECT_LT(Rel(C(stack->Tf[p][p]), t), 5e-10);
        EXPECT_LT(Rel(C(stack->Rb[p][p]),
                      [&] {
                          cplx rb, tb;
                          std::vector<Layer> reversed(layers.rbegin(), layers.rend());
                          TransferMatrixFilm(reversed, f.K0(), f.Q(), f.Kz(), p == 0, &rb, &tb);
                          return rb;
                      }()),
                  5e-10);
    }
}

} // namespace

TEST(HomogeneousFilm, AgreesWithTransferMatrixAcrossTheCriticalAngle) {
    // Film texts with the media (index into kMedia) front to back.
    const std::pair<const char*, std::vector<int>> films[] = {
        {"D", {0}},
        {"DC", {2}},
        {"5*(D,L)", {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
        {"LC,3*(DC,LC),DC", {3, 2, 3, 2, 3, 2, 3, 2}},
        {"L,2*(DC,D)", {1, 2, 0, 2, 0}},
    };
    for (const auto& film : films) {
        Stack s;
        s.f.Structure(film.first);
        std::vector<Layer> layers;
        for (int i : film.second)
            layers.push_back(s.Of(i));
        // The critical angle of the dense medium is about 0.26 degrees.
        for (double alpha : {0.05, 0.15, 0.25, 0.3, 0.4, 0.8, 2.0})
            for (char pol : {'S', 'P'}) {
                s.f.Glancing(alpha);
                s.f.Polarization(pol);
                ExpectStackMatches(s.f, layers, alpha, film.first);
                cplx r, t;
                TransferMatrixFilm(layers, s.f.K0(), s.f.Q(), s.f.Kz(), pol == 'P', &r, &t);
                EXPECT_NEAR(s.f.R(), std::norm(r), 1e-9 * std::norm(r));
                EXPECT_NEAR(s.f.T(), std::norm(t), 1e-9 * std::norm(t));
            }
    }
}

TEST(HomogeneousFilm, ConservesFluxWithoutAbsorptionAndAbsorbsWithIt) {
    Stack s;
    for (const char* film : {"DC", "LC,3*(DC,LC),DC", "D", "5*(D,L)"}) {
        const bool clear = std::string(film).find('C') != std::string::npos;
        s.f.Structure(film);
        for (double alpha : {0.1, 0.26, 0.5, 3.0})
            for (bool back : {false, true})
                for (char pol : {'S', 'P', 'L'}) {
                    s.f.Glancing(alpha, back);
                    s.f.Polarization(pol);
                    s.f.Run();
                    const double a = Absorbance(s.f.sim);
                    SCOPED_TRACE(std::string(film) + " " + pol);
                    if (clear) {
                        EXPECT_NEAR(s.f.R() + s.f.T(), 1.0, 1e-12);
                    } else {
                        EXPECT_GT(a, 1e-6);
                        EXPECT_LT(a, 1.0);
                    }
                }
    }
}

TEST(HomogeneousFilm, SplitLayerEqualsWholeLayer) {
    Film f;
    f.Plane(3.0, f.Atom(26.0, 3.5));
    f.Hom("WHOLE", "42*(0)");
    f.Hom("HALF", "21*(0)");
    f.Hom("SIXTH", "(0,0,0,0,0,0,0)");
    for (double alpha : {0.1, 0.3, 1.0})
        for (bool back : {false, true}) {
            f.Glancing(alpha, back);
            f.Structure("WHOLE");
            const auto whole = f.Run();
            for (const char* split : {"HALF,HALF", "2*(HALF)", "SIXTH,2*(SIXTH),3*(SIXTH)"}) {
                f.Structure(split);
                const auto parts = f.Run();
                for (int p = 0; p < 2; ++p) {
                    EXPECT_LT(Rel(C(parts->Rf[p][p]), C(whole->Rf[p][p])), 1e-11) << split;
                    EXPECT_LT(Rel(C(parts->Tf[p][p]), C(whole->Tf[p][p])), 1e-11) << split;
                    EXPECT_LT(Rel(C(parts->Rb[p][p]), C(whole->Rb[p][p])), 1e-11) << split;
                    EXPECT_LT(Rel(C(parts->Tb[p][p]), C(whole->Tb[p][p])), 1e-11) << split;
                }
            }
        }
}

// An empty slab and a homogeneous vacuum layer of the same thickness are the
// same gap between two atomic planes, also with evanescent beams.
TEST(HomogeneousFilm, EmptySlabAndVacuumLayerAreTheSameGap) {
    for (int beams : {1, 5}) {
        Film f(3.0, 8000.0);
        if (beams > 1) {
            f.sim.lattice.AddBeam(1, 0);
            f.sim.lattice.AddBeam(-1, 0);
            f.sim.lattice.AddBeam(0, 1);
            f.sim.lattice.AddBeam(1, 1);
        }
        f.Slab(2.0, {{f.Atom(26.0, 3.5), Vec3{0.3, 0.1, 0.2}},
                     {f.Atom(8.0, 0.5), Vec3{1.5, 1.5, -0.4}}});
        f.Plane(3.0, f.Atom(14.0, 0.2));
        const int gap = f.Slab(10.0);
        f.Hom("V", std::to_string(gap).c_str());
        for (double alpha : {0.2, 2.0, 30.0})
            for (bool back : {false, true}) {
                f.Glancing(alpha, back, 20.0);
                f.Polarization('L');
                f.Structure(("0," + std::to_string(gap) + ",1").c_str());
                const auto slab = f.Run();
                const std::vector<double> r1(f.sim.reflected.begin(), f.sim.reflected.end());
                f.Structure("0,V,1");
                const auto hom = f.Run();
                for (int i = 0; i < 2 * beams; ++i)
                    for (int j = 0; j < 2 * beams; ++j) {
                        SCOPED_TRACE("beams " + std::to_string(beams) + " alpha " +
                                     std::to_string(alpha));
                        EXPECT_LT(std::abs(C(slab->Rf[i][j]) - C(hom->Rf[i][j])), 1e-13);
                        EXPECT_LT(std::abs(C(slab->Tf[i][j]) - C(hom->Tf[i][j])), 1e-13);
                        EXPECT_LT(std::abs(C(slab->Rb[i][j]) - C(hom->Rb[i][j])), 1e-13);
                        EXPECT_LT(std::abs(C(slab->Tb[i][j]) - C(hom->Tb[i][j])), 1e-13);
                    }
                for (int i = 0; i < beams; ++i)
                    EXPECT_NEAR(f.sim.reflected[i], r1[i], 1e-14);
            }
    }
}

// A rough interface is a stack of thin homogeneous slices sampling
// eps(z) = eps_top + phi(z) (eps_bottom - eps_top) between the two media.
TEST(RoughInterface, EqualsTheSlicedProfileInTransferMatrices) {
    struct Case {
        double d;
        int slices;
        double sigma;
    };
    const Case cases[] = {{20.0, 10, 0.0}, {20.0, 40, 4.0}, {30.0, 15, 8.0}, {12.0, 1, 3.0}};
    for (const Case& c : cases) {
        Stack s;
        s.f.Interface("I", "10*(1)", "5*(0)", c.d, c.slices, c.sigma);
        s.f.Structure("L,I,D");
        const Layer top = s.Of(1), bottom = s.Of(0);
        std::vector<Layer> layers{top};
        const double slice = c.d / c.slices;
        for (int i = 0; i < c.slices; ++i) {
            const double z = -0.5 * c.d + (i + 0.5) * slice;
            const double phi = c.sigma == 0.0 ? (z < 0.0 ? 0.0 : 1.0)
                                              : 0.5 * std::erfc(-z / (c.sigma * std::sqrt(2.0)));
            layers.push_back({top.eps + phi * (bottom.eps - top.eps), slice});
        }
        layers.push_back(bottom);
        for (double alpha : {0.1, 0.3, 1.0, 3.0}) {
            s.f.Glancing(alpha);
            ExpectStackMatches(s.f, layers, alpha, "interface");
            EXPECT_GT(Absorbance(s.f.sim), 0.0);
        }
    }
}

TEST(RoughInterface, ZeroRoughnessIsTheSharpStep) {
    Stack s;
    // Zero roughness with an even number of slices is the sharp step: half
    // the region top medium, half bottom.
    s.f.Interface("SHARP", "20*(1)", "10*(0)", 20.0, 8, 0.0);
    for (double alpha : {0.2, 1.0}) {
        s.f.Glancing(alpha);
        s.f.Structure("SHARP");
        const auto sharp = s.f.Run();
        // Reference: the 10 + 10 Angstrom step as homogeneous layers with the
        // same eps (dense eps from 3 Angstrom slabs, light from 2).
        std::vector<Layer> step{{s.Of(1).eps, 10.0}, {s.Of(0).eps, 10.0}};
        cplx r, t;
        TransferMatrixFilm(step, s.f.K0(), s.f.Q(), s.f.Kz(), false, &r, &t);
        EXPECT_LT(Rel(C(sharp->Rf[1][1]), r), 1e-10);
        EXPECT_LT(Rel(C(sharp->Tf[1][1]), t), 1e-10);
    }
}

// A graded profile from vacuum into a strongly absorbing medium (no light
// comes back from its far side) reflects less than the sharp step at high
// angles, by about the Nevot-Croce factor, and about as much near grazing.
TEST(RoughInterface, GradedProfileReducesHighAngleReflectivity) {
    Film f;
    const int vacuum = f.Slab(1.0);
    const int black = f.Plane(3.0, f.Atom(26.0, 400.0));
    const std::string v = std::to_string(vacuum), b = std::to_string(black);
    f.Hom("BLACK", ("300*(" + b + ")").c_str());
    f.Interface("SHARP", v.c_str(), b.c_str(), 40.0, 80, 0.0);
    f.Interface("ROUGH", v.c_str(), b.c_str(), 40.0, 80, 5.0);
    for (double alpha : {0.05, 2.0}) {
        f.Glancing(alpha);
        f.Structure("SHARP,BLACK");
        f.Run();
        const double sharp = f.R();
        f.Structure("ROUGH,BLACK");
        f.Run();
        const double rough = f.R();
        const double kz = f.Kz();
        if (alpha < 1.0) {
            EXPECT_GT(rough / sharp, 0.95);
        } else {
            const double nevotCroce = std::exp(-4.0 * kz * kz * 25.0);
            EXPECT_LT(rough, 0.5 * sharp);
            EXPECT_NEAR(rough / sharp, nevotCroce, 0.3 * nevotCroce);
        }
    }
}
