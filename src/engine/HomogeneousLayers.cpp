/*
 * Builds the diagonal, per-beam matrices of homogeneous media: averaged structure texts,
 * materials, sliced interfaces, rough faces and the substrate half-space. Averaging walks a
 * structure text with AverageLevel, adding each atom's forward value and each slab's thickness,
 * and AverageDielectricConstant turns the two sums into eps; CAverageCache keeps those sums per
 * model, k0 and text. Interface gives the sharp Fresnel coefficients, HOSLAB combines them into a
 * film between two media, Face adds the Nevot-Croce damping, and Then chains faces into the
 * RoughFace and SubstrateFace pieces. FillDiagonal writes each such piece beam by beam, pi at 2g
 * and sigma at 2g + 1.
 */
#include "engine/HomogeneousLayers.h"

#include "atoms/CAtom.h"
#include "base/ComplexMatrix.h"
#include "base/Constants.h"
#include "base/Error.h"
#include "engine/BeamWaveVectors.h"
#include "engine/Model.h"
#include "engine/ScatterMatrix.h"
#include "setup/CLight.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace tessarin {

namespace {

// Fresnel coefficients of one polarization component from medium a into b.
struct Fresnel {
    Complex r;
    Complex t;
};

// Throws through Fail when the denominator is tiny; the negated comparison also throws when the
// modulus is NaN, since every comparison with NaN is false.
Complex CheckedDenominator(Complex d) {
    if (!(Modulus(d) >= constants::kSmallModulus)) Fail("Stop, FATAL ERROR IN HOSLAB");
    return d;
}

// Pi (transverse magnetic, written for the electric field along e_theta)
// and sigma coefficients.
void Interface(Complex kappaA, Complex kappaB, Complex kzA, Complex kzB, Fresnel* pi,
               Fresnel* sigma) {
    // Only the pi formulas use rho; with equal media (rho = 1, kzA = kzB) both r are 0 and both t
    // are 1, so an interface between equal media changes nothing.
    const Complex rho = kappaA / kappaB;
    const Complex rho2 = rho * rho;
    const Complex dPi = CheckedDenominator(kzA + rho2 * kzB);
    const Complex dSigma = CheckedDenominator(kzA + kzB);
    pi->r = (kzA - rho2 * kzB) / dPi;
    pi->t = 2.0 * rho * kzA / dPi;
    sigma->r = (kzA - kzB) / dSigma;
    sigma->t = 2.0 * kzA / dSigma;
}

// The scalar matrices of one beam and polarization component through a
// piece of homogeneous media (front -> back).
struct Scalar {
    // The default is the transparent piece (tf = tb = 1, no reflection); Then with a default as
    // its first operand gets f = 1 and returns b unchanged.
    Complex tf{1.0}, rb, rf, tb{1.0};
};

// Scalar a followed by b (the layer-doubling sum of all reflections).
Scalar Then(const Scalar& a, const Scalar& b) {
    // f sums the bounces between a's back and b's front, 1 + a.rb b.rf + (a.rb b.rf)^2 + ..., and
    // each cross term below carries it once.
    const Complex f = Complex(1.0) / (Complex(1.0) - a.rb * b.rf);
    Scalar c;
    c.tf = b.tf * f * a.tf;
    c.rf = a.rf + a.tb * b.rf * f * a.tf;
    c.rb = b.rb + b.tf * a.rb * f * b.tb;
    c.tb = a.tb * f * b.tb;
    return c;
}

// exp(z) - 1 without the loss of digits near z = 0.
Complex ExpMinusOne(Complex z) {
    // exp(x + iy) - 1 = (e^x - 1) cos y + (cos y - 1) + i e^x sin y, and cos y - 1 = -2
    // sin^2(y/2); expm1 and the squared sine avoid subtracting two numbers close to 1.
    const double s = std::sin(0.5 * z.im);
    return Complex(std::expm1(z.re) * std::cos(z.im) - 2.0 * s * s,
                   std::exp(z.re) * std::sin(z.im));
}

// The faces a -> b, [0] pi and [1] sigma, with the Nevot-Croce factor
// D = exp(RoughnessExponent) (HomogeneousLayers.h).  With the Fresnel
// forms r = (a - b)/(a + b) (a = kz_a, b = kz_b for sigma; a = kz_a,
// b = rho^2 kz_b for pi), 1 - r^2 = 4ab/(a + b)^2 and
//   s^2 = (1 - r^2 D^2)/(1 - r^2) = 1 + (a - b)^2 (1 - D^2) / (4ab),
// which keeps its digits where r is close to 1 (near the critical angle).
void Face(Complex kappaA, Complex kappaB, Complex kzA, Complex kzB, double sigma, Scalar out[2]) {
    Fresnel ab[2], ba[2];
    // Both directions are needed: ab supplies rf and tf, the reversed call ba supplies rb and tb
    // of the same face.
    Interface(kappaA, kappaB, kzA, kzB, &ab[0], &ab[1]);
    Interface(kappaB, kappaA, kzB, kzA, &ba[0], &ba[1]);
    const Complex rho = kappaA / kappaB;
    // For each component, b[c] is the partner of kzA in the Fresnel form of the derivation above:
    // rho^2 kzB for pi, kzB for sigma.
    const Complex b[2] = {rho * rho * kzB, kzB};
    const Complex exponent = RoughnessExponent(kzA, kzB, sigma);
    // With sigma 0 the damping is exactly 1 without calling Exp; the exponent is then 0 as well.
    const Complex damping = sigma != 0.0 ? Exp(exponent) : Complex(1.0);
    // 1 - D^2 = -(exp(2E) - 1), taken through ExpMinusOne so that a small E (small roughness)
    // keeps its digits instead of cancelling.
    const Complex oneMinusD2 = -1.0 * ExpMinusOne(2.0 * exponent);
    for (int c = 0; c < 2; ++c) {
        out[c].rf = ab[c].r * damping;
        out[c].rb = ba[c].r * damping;
        Complex s(1.0);
        const Complex fourAB = 4.0 * kzA * b[c];
        // s stays 1 for a sharp face, and also where kzA b[c] vanishes (a grazing beam with kz =
        // 0), which would divide by zero.
        if (sigma != 0.0 && Modulus(fourAB) > 0.0) {
            const Complex difference = kzA - b[c];
            s = ComplexSqrt(Complex(1.0) + difference * difference * oneMinusD2 / fourAB);
        }
        out[c].tf = ab[c].t * s;
        out[c].tb = ba[c].t * s;
    }
}

// Writes the scalars of every beam (pi at 2g, sigma at 2g + 1) on the
// diagonal of target, everything else 0, offsets 0.
template <typename PerBeam>
void FillDiagonal(int nbeams, double kx, double ky, const Complex* g, CScatterMatrix* target,
                  PerBeam perBeam) {
    // Off-diagonal entries are cleared first because only the 2 nbeams diagonal entries are
    // written below.
    target->Zero();
    for (int b = 0; b < nbeams; ++b) {
        // g holds x in the real and y in the imaginary part; perBeam gets only |Q|^2, since the
        // homogeneous coefficients depend on Q through kz alone.
        const double qx = kx + g[b].re, qy = ky + g[b].im;
        Scalar m[2];
        perBeam(qx * qx + qy * qy, m);
        for (int c = 0; c < 2; ++c) {
            const int i = 2 * b + c;
            target->Tf[i][i] = m[c].tf;
            target->Rb[i][i] = m[c].rb;
            target->Rf[i][i] = m[c].rf;
            target->Tb[i][i] = m[c].tb;
        }
    }
    target->frontOffset = 0.0;
    target->backOffset = 0.0;
}

// 4 pi r_e, Angstrom (2/3 r_e is kDipoleLength).
constexpr double kFourPiElectronRadius = 3.5411282514460565e-4;

// Dielectric constant of a structure text, or false after an evaluation error.
bool StructureDielectric(const CModel& model, double k0, const CStructure& text, Complex* eps,
                         CAverageCache* cache) {
    Complex sum;
    double thickness = 0.0;
    // The cache is used when the caller passes one; otherwise the text is averaged anew, with the
    // same numbers either way.
    const bool ok = cache ? cache->Sum(model, k0, text, &sum, &thickness)
                          : SumStructureScattering(model, k0, text, &sum, &thickness);
    if (!ok) return false;
    *eps = AverageDielectricConstant(sum, thickness, model.lattice.area, k0);
    return true;
}

// One level of the shared structure walk for averaging: slabs add their atoms' values and
// thickness, names are walked in place, and groups are walked by an inner level and scaled by
// their count.
class AverageLevel : public CStructureLevel {
public:
    AverageLevel(const CModel& model, const AtomForwardValue& value, std::vector<int>& chain,
                 int depth)
        : m_model(model), m_value(value), m_chain(chain), m_depth(depth) {}

    Complex sum;            // electrons
    double thickness = 0.0; // Angstrom

    bool Slab(int slab, int) override {
        const CSlab& s = m_model.slabs[slab];
        // Every atom of the slab counts once per occurrence; the slab's occurrence index plays no
        // part in the average.
        for (int a = 0; a < s.atoms.size(); ++a)
            sum += m_value(*s.atoms[a]);
        thickness += s.thickness;
        return true;
    }
    bool Name(const char* name, int entry) override {
        // A negative entry means the name matched no list entry.
        if (entry < 0) {
            Report(FormatMessage("Error: Variable %s not found\n", name));
            return false;
        }
        const CModelLayer& layer = m_model.layers[entry];
        if (layer.kind != kLayerCrystal) {
            Report("Error: Building homogeneous slabs by using homogeneous slabs is not supported "
                   "yet.\n");
            return false;
        }
        // m_chain holds the entries whose texts are being walked at this moment, so meeting one
        // again would recurse without end; e.g. A containing B containing A fails at the second A.
        for (int open : m_chain)
            if (open == entry) {
                Report(FormatMessage("Error: Variable %s contains itself\n", name));
                return false;
            }
        // The entry's text continues this level, one nesting step deeper.
        if (m_depth + 1 >= kMaxStructureDepth) {
            Report(FormatMessage("Error: Structure nested deeper than %d levels in variable %s\n",
                                 kMaxStructureDepth, name));
            return false;
        }
        // The entry's text is walked with this same level, so its slabs add straight into sum and
        // thickness; chain and depth are restored afterwards, also when the walk fails.
        m_chain.push_back(entry);
        ++m_depth;
        const bool ok = WalkStructure(layer.structure, *this, m_depth);
        --m_depth;
        m_chain.pop_back();
        return ok;
    }
    bool Group(int count, CGroupContents& contents) override {
        // A separate level collects one repetition so that it can be scaled by count; it shares
        // the chain, so cycles through groups are still caught, and it starts at the contents' own
        // depth.
        AverageLevel inner(m_model, m_value, m_chain, contents.Depth());
        if (!contents.Walk(inner)) return false;
        // Example: contents summing 2 electrons over 5 Angstrom, repeated 3 times, add 6 electrons
        // and 15 Angstrom.
        sum += inner.sum * static_cast<double>(count);
        thickness += inner.thickness * count;
        return true;
    }

    void Report(const std::string& message) override {
        tessarin::Report(m_model.messages, message);
    }

private:
    const CModel& m_model;
    const AtomForwardValue& m_value;
    std::vector<int>& m_chain; // named entries being averaged, outermost first
    int m_depth;               // nesting depth of the text being walked
};

} // namespace

Complex RoughnessExponent(Complex kzA, Complex kzB, double sigma) {
    // Example: both waves evanescent, kzA = kzB = 0.01i, sigma = 10: kzA kzB = -1e-4, so e = 0.02
    // > 0, the result is 0 and D = 1; propagating waves give a negative real part and pass
    // unchanged.
    const Complex e = -2.0 * sigma * sigma * kzA * kzB;
    return e.re > 0.0 ? Complex(0.0, e.im) : e;
}

bool AverageStructure(const CModel& model, const CStructure& text, const AtomForwardValue& value,
                      Complex& sum, double& thickness) {
    std::vector<int> chain;
    AverageLevel level(model, value, chain, 0);
    const bool ok = WalkStructure(text, level);
    // sum and thickness are written even when the walk fails, then holding what was added before
    // the error.
    sum = level.sum;
    thickness = level.thickness;
    return ok;
}

bool SumStructureScattering(const CModel& model, double k0, const CStructure& text, Complex* sum,
                            double* thickness, CAtomCopies* copies) {
    // The value function captures one pointer, which std::function holds
    // without allocating.
    struct {
        Complex K;
        int lmax;
        CAtomCopies* copies;
    } in{Complex(k0), model.lmax, copies};
    // The lambda runs only inside AverageStructure below, while in still lives in this stack
    // frame.
    AtomForwardValue value = [p = &in](const CAtom& atom) {
        // A working copy bound to the model is reused; otherwise a clone is made and freed after
        // this atom, so Prepare is never called on the model's own atom.
        CAtom* copy = p->copies ? p->copies->CopyOf(&atom) : nullptr;
        std::unique_ptr<CAtom> owned;
        if (copy == nullptr) {
            owned.reset(atom.Clone());
            copy = owned.get();
        }
        copy->Prepare(p->lmax, p->K, 1.0);
        Complex te[2], th[2];
        copy->GetIsotropicT(te, th, 1);
        // te[1] is the dipole entry that the header's eps formula averages.
        return te[1];
    };
    return AverageStructure(model, text, value, *sum, *thickness);
}

void HOSLAB(int nbeams, Complex kappa1, Complex kappa2, Complex kappa3, double kx, double ky,
            const Complex* g, double d, CScatterMatrix* target) {
    target->Zero();
    // Worked case: kappa1 = kappa2 = kappa3 makes each r 0 and each t 1, so Tf = Tb = exp(i kz d)
    // and Rf = Rb = 0, a plain phase over the thickness.
    for (int b = 0; b < nbeams; ++b) {
        const double qx = kx + g[b].re, qy = ky + g[b].im;
        const Complex q2(qx * qx + qy * qy);
        const Complex kz1 = ComplexSqrt(kappa1 * kappa1 - q2);
        const Complex kz2 = ComplexSqrt(kappa2 * kappa2 - q2);
        const Complex kz3 = ComplexSqrt(kappa3 * kappa3 - q2);
        Fresnel c12[2], c21[2], c23[2], c32[2]; // [0] pi, [1] sigma
        Interface(kappa1, kappa2, kz1, kz2, &c12[0], &c12[1]);
        Interface(kappa2, kappa1, kz2, kz1, &c21[0], &c21[1]);
        Interface(kappa2, kappa3, kz2, kz3, &c23[0], &c23[1]);
        Interface(kappa3, kappa2, kz3, kz2, &c32[0], &c32[1]);
        // p is the single pass through the film, p2 the round trip, and f the sum of the bounces
        // between the film's two faces.
        const Complex p = ExpI(kz2 * d);
        const Complex p2 = ExpI(2.0 * kz2 * d);
        for (int c = 0; c < 2; ++c) {
            const Complex f = Complex(1.0) / (Complex(1.0) - p2 * c21[c].r * c23[c].r);
            const int i = 2 * b + c;
            target->Tf[i][i] = c12[c].t * c23[c].t * p * f;
            target->Rb[i][i] = c32[c].r + c32[c].t * c21[c].r * c23[c].t * p2 * f;
            target->Rf[i][i] = c12[c].r + c21[c].t * c23[c].r * c12[c].t * p2 * f;
            target->Tb[i][i] = c32[c].t * c21[c].t * p * f;
        }
    }
    // The faces lie d/2 before and behind the film's middle, as a slab's
    // reference planes after their shift; only the kinematic pairing reads
    // these distances (to place the next piece).
    target->frontOffset = 0.5 * d;
    target->backOffset = 0.5 * d;
}

Complex AverageDielectricConstant(Complex sum, double thickness, double area, double k0) {
    // A zero thickness uses S unchanged, as the header states, instead of dividing by zero.
    const Complex density = thickness != 0.0 ? sum / (thickness * area) : sum;
    // 6 pi / k0^3 = (4 pi r_e / k0^2) / ((2/3) r_e k0)
    const double factor = (kFourPiElectronRadius / (k0 * k0)) / (kDipoleLength * k0);
    return Complex(1.0) - Complex(0.0, factor) * density;
}

bool CAverageCache::Sum(const CModel& model, double k0, const CStructure& text, Complex* sum,
                        double* thickness) {
    // The copies are bound on every call, so they follow the model passed in, on the uncached path
    // too.
    m_atoms.Bind(model.identity);
    // Without an identity, or with factor-calling atoms, the average is always recomputed and the
    // entries are left alone.
    if (!model.identity || model.callsFactorFunctions) {
        ++m_computations;
        return SumStructureScattering(model, k0, text, sum, thickness, &m_atoms);
    }
    // The two pointers name the same model when neither is owner_before the other (one control
    // block); an expired m_model never matches, so a later model at the same address cannot be
    // mistaken for a freed one.
    const bool sameModel = !m_model.owner_before(model.identity) &&
                           !model.identity.owner_before(m_model) && !m_model.expired();
    // k0 is compared by its bytes, so values differing in the last bit, or +0 and -0, count as
    // new; any change drops every entry at once.
    if (!sameModel || std::memcmp(&m_k0, &k0, sizeof k0) != 0) {
        m_entries.clear();
        m_model = model.identity;
        m_k0 = k0;
    }
    for (const Entry& e : m_entries)
        if (e.text == &text) {
            *sum = e.sum;
            *thickness = e.thickness;
            return true;
        }
    ++m_computations;
    // A failed average is returned without storing, so a later call writes its message again.
    if (!SumStructureScattering(model, k0, text, sum, thickness, &m_atoms)) return false;
    m_entries.push_back({&text, *sum, *thickness});
    return true;
}

bool LayerMedium(const CModel& model, const CLight& light, const CModelLayer& layer, Complex* eps,
                 double* thickness, CAverageCache* cache) {
    const double k0 = light.k0;
    if (layer.kind == kLayerMaterial) {
        COpticalConstants optics;
        std::string error;
        // k0 = 2 pi / lambda, so hc k0 / (2 pi) is the photon energy hc / lambda in eV, the energy
        // the material tables take.
        const double energy = constants::kHcEvAngstrom * k0 / (2.0 * constants::kPi);
        // A material failure throws through Fail instead of returning false like a text error.
        if (!MaterialOpticalConstants(layer.material, energy, &optics, &error))
            Fail("Error in material %s: %s\n", layer.name.c_str(), error.c_str());
        *eps = optics.epsilon;
        *thickness = layer.layerThickness;
        return true;
    }
    // For an averaged text the thickness is the text's total slab thickness, written by the
    // average.
    Complex sum;
    const bool ok = cache ? cache->Sum(model, k0, layer.structure, &sum, thickness)
                          : SumStructureScattering(model, k0, layer.structure, &sum, thickness);
    if (!ok) return false;
    *eps = AverageDielectricConstant(sum, *thickness, model.lattice.area, k0);
    return true;
}

bool BuildHomogeneousLayer(const CModel& model, const CLight& light, const CModelLayer& layer,
                           const BeamWaveVectors& beams, CScatterMatrix* target,
                           CAverageCache* cache, Complex* eps) {
    Complex medium;
    double thickness = 0.0;
    // The medium is found before target is touched, so a failure leaves target as it was.
    if (!LayerMedium(model, light, layer, &medium, &thickness, cache)) return false;
    const double k0 = light.k0;
    const Complex vacuum(k0);
    // Vacuum on both sides: pieces are joined through zero-thickness vacuum, so the layer does not
    // depend on its neighbours.
    HOSLAB(beams.Count(), vacuum, k0 * ComplexSqrt(medium), vacuum, light.k[0], light.k[1],
           model.lattice.g.data(), thickness, target);
    if (eps) *eps = medium;
    return true;
}

void RoughFace(int nbeams, double k0, Complex epsBefore, Complex epsAfter, double sigma, double kx,
               double ky, const Complex* g, CScatterMatrix* target) {
    const Complex kv(k0), ka = k0 * ComplexSqrt(epsBefore), kb = k0 * ComplexSqrt(epsAfter);
    FillDiagonal(nbeams, kx, ky, g, target, [&](double q2, Scalar m[2]) {
        const Complex kzv = ComplexSqrt(kv * kv - Complex(q2));
        const Complex kza = ComplexSqrt(ka * ka - Complex(q2));
        const Complex kzb = ComplexSqrt(kb * kb - Complex(q2));
        Scalar in[2], rough[2], out[2];
        Face(kv, ka, kzv, kza, 0.0, in);
        // Only beams propagating in vacuum (q2 < k0^2) get the roughness, and only on the a -> b
        // face; the entry and exit faces stay sharp.
        Face(ka, kb, kza, kzb, q2 < k0 * k0 ? sigma : 0.0, rough);
        Face(kb, kv, kzb, kzv, 0.0, out);
        for (int c = 0; c < 2; ++c)
            m[c] = Then(Then(in[c], rough[c]), out[c]);
    });
}

void SubstrateFace(int nbeams, double k0, Complex epsBefore, Complex epsSubstrate, double sigma,
                   double kx, double ky, const Complex* g, CScatterMatrix* target) {
    const Complex kv(k0), ka = k0 * ComplexSqrt(epsBefore), ks = k0 * ComplexSqrt(epsSubstrate);
    FillDiagonal(nbeams, kx, ky, g, target, [&](double q2, Scalar m[2]) {
        const Complex kzv = ComplexSqrt(kv * kv - Complex(q2));
        const Complex kza = ComplexSqrt(ka * ka - Complex(q2));
        const Complex kzs = ComplexSqrt(ks * ks - Complex(q2));
        Scalar in[2], rough[2];
        Face(kv, ka, kzv, kza, 0.0, in);
        // There is no substrate -> vacuum face, so the back side stays inside the substrate and Tf
        // gives amplitudes there.
        Face(ka, ks, kza, kzs, q2 < k0 * k0 ? sigma : 0.0, rough);
        for (int c = 0; c < 2; ++c)
            m[c] = Then(in[c], rough[c]);
    });
}

// With real eps and q2 > eps k0^2, kz is purely imaginary and both weights are 0: an evanescent
// wave in the substrate carries no flux.
void SubstrateFluxWeights(double k0, Complex eps, double q2, double* pi, double* sigma) {
    // kz exactly as the faces form it: near the critical angle kz^2 is a
    // small difference, and T must use the same rounding as t.
    const Complex kappa = k0 * ComplexSqrt(eps);
    const Complex kz = ComplexSqrt(kappa * kappa - Complex(q2));
    *sigma = kz.re;
    *pi = (kz / eps).re * Modulus(eps);
}

double InterfaceProfile(double z, double sigma) {
    sigma = std::fabs(sigma);
    // The erf form would divide by zero for sigma 0, so the step is written out.
    if (sigma == 0.0) return z < 0.0 ? 0.0 : (z > 0.0 ? 1.0 : 0.5);
    // 0.7071067811865475 is 1/sqrt(2) of the header's phi; example: z = sigma gives 0.5 (1 +
    // erf(0.707)) = 0.84.
    return 0.5 * (1.0 + std::erf(z / sigma * 0.7071067811865475));
}

bool BuildInterfaceLayer(const CModel& model, const CLight& light, const CModelLayer& layer,
                         const BeamWaveVectors& beams, CScatterMatrix* target,
                         CScatterMatrix* scratch, CAverageCache* cache) {
    const double k0 = light.k0;
    Complex epsTop, epsBottom;
    // Both media are found before target changes, so a failure leaves target as it was.
    if (!StructureDielectric(model, k0, layer.structure, &epsTop, cache)) return false;
    if (!StructureDielectric(model, k0, layer.bottomStructure, &epsBottom, cache)) return false;
    // Set before the slice count is checked, so N < 1 returns the identity.
    target->SetIdentity();
    const int n = layer.slices;
    if (n < 1) return true;
    const Complex vacuum(k0);
    const double c = layer.thickness / n;
    // Slice centres: d = 10, N = 2 gives c = 5 and z = -2.5, then 2.5, symmetric about the
    // interface at z = 0.
    double z = 0.5 * (c - layer.thickness);
    for (int i = 0; i < n; ++i, z += c) {
        // Negative z lies on the top side, where phi is near 0 and eps is near epsTop.
        const Complex eps = epsTop + InterfaceProfile(z, layer.roughness) * (epsBottom - epsTop);
        HOSLAB(beams.Count(), vacuum, k0 * ComplexSqrt(eps), vacuum, light.k[0], light.k[1],
               model.lattice.g.data(), c, scratch);
        // The identity is neutral only in the full modes; start the stack
        // with the first slice itself.
        if (i == 0)
            *target = *scratch;
        else
            PAIR(target, *scratch, beams, model.mode);
    }
    return true;
}

} // namespace tessarin
