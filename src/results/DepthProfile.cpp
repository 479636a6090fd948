/*
 * Flattens a model's film into a sequence of pieces, each a medium with a thickness and a
 * front-face roughness, and turns them into a depth profile of the dielectric constant.
 * CProfileLevel walks one level of structure text and recurses into named crystals and groups,
 * sharing one CShared that caches slab averages and flags the crystals being walked.
 * BuildDepthProfile lays the pieces end to end from z = 0 and adds vacuum or the substrate behind
 * them. Epsilon then sums a smoothed step at each face.
 */
#include "results/DepthProfile.h"

#include "base/Constants.h"
#include "engine/HomogeneousLayers.h"
#include "engine/Model.h"
#include "setup/CLight.h"
#include "setup/Structure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace tessarin {

namespace {

// One piece of the flattened film: a medium over a thickness, its front face
// rough with sigma.
struct CPiece {
    Complex eps;
    double thickness = 0.0;
    double sigma = 0.0;
};

// Flattens one level of a structure text into pieces.  Slab averages are
// kept per slab index; named crystals are walked in place, each guarded
// against containing itself.
class CProfileLevel : public CStructureLevel {
public:
    struct CShared {
        const CModel& model;
        const CLight& light;
        // Averages keyed by slab index, so each slab is summed once per profile.
        std::map<int, Complex> slabMedia;
        std::vector<char> walking; // named crystals being walked
    };

    CProfileLevel(CShared& shared, int depth) : m_shared(shared), m_depth(depth) {}

    std::vector<CPiece>& Pieces() { return m_pieces; }

    bool Slab(int slab, int) override {
        const double d = m_shared.model.slabs[slab].thickness;
        // The negated test also skips NaN thicknesses.
        if (!(d > 0.0)) return true;
        auto found = m_shared.slabMedia.find(slab);
        if (found == m_shared.slabMedia.end()) {
            // A structure text naming only this slab lets SumStructureScattering average it.
            const CStructure text =
                ParseStructure(std::to_string(slab).c_str(), m_shared.model.slabs.size());
            Complex sum;
            double thickness = 0.0;
            if (!SumStructureScattering(m_shared.model, m_shared.light.k0, text, &sum, &thickness))
                return false;
            found = m_shared.slabMedia
                        .emplace(slab, AverageDielectricConstant(sum, thickness,
                                                                 m_shared.model.lattice.area,
                                                                 m_shared.light.k0))
                        .first;
        }
        return Add({found->second, d, 0.0});
    }

    bool Name(const char* name, int entry) override {
        if (entry < 0) {
            std::fprintf(stderr, "Error: Variable %s not found\n", name);
            return false;
        }
        const CModelLayer& layer = m_shared.model.layers[entry];
        switch (layer.kind) {
        case kLayerCrystal: {
            // The flag is cleared after the walk, so a crystal may appear repeatedly side by side;
            // only one nested inside itself is rejected.
            if (m_shared.walking[entry]) {
                std::fprintf(stderr, "Error: Variable %s contains itself\n", name);
                return false;
            }
            m_shared.walking[entry] = 1;
            CProfileLevel inner(m_shared, m_depth + 1);
            const bool ok = WalkStructure(layer.structure, inner, m_depth + 1);
            m_shared.walking[entry] = 0;
            return ok && AddAll(inner.Pieces(), 1);
        }
        case kLayerHomogeneous:
        case kLayerMaterial: {
            CPiece piece;
            piece.sigma = layer.faceRoughness;
            if (!LayerMedium(m_shared.model, m_shared.light, layer, &piece.eps, &piece.thickness))
                return false;
            return Add(piece);
        }
        case kLayerInterface:
            return AddInterface(layer);
        default:
            return true;
        }
    }

    bool Group(int count, CGroupContents& contents) override {
        // A group repeated fewer than once adds nothing.
        if (count < 1) return true;
        CProfileLevel inner(m_shared, m_depth + 1);
        // The contents are walked once and their pieces then copied count times.
        return contents.Walk(inner) && AddAll(inner.Pieces(), count);
    }

private:
    bool Add(const CPiece& piece) { return AddAll(std::vector<CPiece>{piece}, 1); }

    bool AddAll(const std::vector<CPiece>& pieces, long count) {
        const long limit = kMaxProfileFaces - static_cast<long>(m_pieces.size());
        // Dividing instead of multiplying keeps count times size from overflowing: with L pieces
        // left and 3 to add, at most L/3 copies pass.
        if (!pieces.empty() && count > limit / static_cast<long>(pieces.size())) {
            std::fprintf(stderr, "Error: Depth profile of more than %ld pieces\n",
                         kMaxProfileFaces);
            return false;
        }
        for (long i = 0; i < count; ++i)
            m_pieces.insert(m_pieces.end(), pieces.begin(), pieces.end());
        return true;
    }

    // The slices of a graded interface, as BuildInterfaceLayer cuts it.
    bool AddInterface(const CModelLayer& layer) {
        const int n = layer.slices;
        if (n < 1) return true;
        const double k0 = m_shared.light.k0;
        const double area = m_shared.model.lattice.area;
        Complex sum, epsTop, epsBottom;
        double thickness = 0.0;
        if (!SumStructureScattering(m_shared.model, k0, layer.structure, &sum, &thickness))
            return false;
        epsTop = AverageDielectricConstant(sum, thickness, area, k0);
        if (!SumStructureScattering(m_shared.model, k0, layer.bottomStructure, &sum, &thickness))
            return false;
        epsBottom = AverageDielectricConstant(sum, thickness, area, k0);
        std::vector<CPiece> slices;
        const double c = layer.thickness / n;
        // Slices of thickness c are centred on z = 0. Example: thickness 4 and n = 4 give c = 1 at
        // z = -1.5, -0.5, 0.5, 1.5, each blended from epsTop toward epsBottom by InterfaceProfile.
        double z = 0.5 * (c - layer.thickness);
        for (int i = 0; i < n; ++i, z += c)
            slices.push_back(
                {epsTop + InterfaceProfile(z, layer.roughness) * (epsBottom - epsTop), c, 0.0});
        return AddAll(slices, 1);
    }

    CShared& m_shared;
    int m_depth;
    std::vector<CPiece> m_pieces;
};

// Phi((z - face) / sigma), the step at face; 1/2 on a sharp face itself.
double Step(double z, double face, double sigma) {
    // 0.5*erfc(-x/(sigma*sqrt 2)) is the normal distribution function at x/sigma.
    if (sigma > 0.0) return 0.5 * std::erfc(-(z - face) / (sigma * std::sqrt(2.0)));
    return z > face ? 1.0 : (z < face ? 0.0 : 0.5);
}

} // namespace

Complex CDepthProfile::Epsilon(double z) const {
    // Faces more than 10*maxSigma away count as fully passed or not yet reached. Example: faces
    // [0, 10], media [a, b], no roughness: z = 5 gives a, and z = 10 gives a + (b-a)/2.
    const double reach = 10.0 * maxSigma;
    const size_t lo = std::lower_bound(faces.begin(), faces.end(), z - reach) - faces.begin();
    const size_t hi = std::upper_bound(faces.begin(), faces.end(), z + reach) - faces.begin();
    // Before the first face the medium is vacuum, 1.
    Complex eps = lo > 0 ? behind[lo - 1] : Complex(1.0);
    for (size_t k = lo; k < hi; ++k) {
        const Complex before = k > 0 ? behind[k - 1] : Complex(1.0);
        eps += (behind[k] - before) * Step(z, faces[k], sigma[k]);
    }
    return eps;
}

bool BuildDepthProfile(const CModel& model, const CLight& light, CDepthProfile* out) {
    *out = CDepthProfile();
    const int substrate = model.substrate;
    // A named substrate must resolve to a homogeneous layer.
    if (!model.substrateName.empty() &&
        (substrate < 0 || !IsHomogeneousKind(model.layers[substrate].kind))) {
        std::fprintf(stderr, "Error: Substrate %s is not a homogeneous layer\n",
                     model.substrateName.c_str());
        return false;
    }
    CProfileLevel::CShared shared{model, light, {}, std::vector<char>(model.layers.size(), 0)};
    CProfileLevel film(shared, 0);
    if (!WalkStructure(model.film, film)) return false;

    CPiece back; // vacuum, or the substrate
    back.eps = Complex(1.0);
    if (substrate >= 0) {
        double thickness = 0.0;
        if (!LayerMedium(model, light, model.layers[substrate], &back.eps, &thickness))
            return false;
        back.sigma = model.layers[substrate].faceRoughness;
    }
    double z = 0.0;
    // faces[i] is the front face of piece i, behind[i] the medium behind that face and sigma[i]
    // its roughness.
    for (const CPiece& piece : film.Pieces()) {
        out->faces.push_back(z);
        out->behind.push_back(piece.eps);
        out->sigma.push_back(piece.sigma);
        z += piece.thickness;
    }
    // The last face lies at the total thickness, with the back medium and the substrate's face
    // roughness behind it.
    out->faces.push_back(z);
    out->behind.push_back(back.eps);
    out->sigma.push_back(back.sigma);
    out->thickness = z;
    for (double s : out->sigma)
        out->maxSigma = std::max(out->maxSigma, s);
    return true;
}

// delta = (1 - Re eps)/2 and beta = Im eps/2; rho is the density that gives this delta through
// k0^2/(2*pi*r_e). Example: eps = 1 gives delta = beta = rho = 0.
void ProfileValues(Complex eps, double k0, double* delta, double* beta, double* rho) {
    *delta = 0.5 * (1.0 - eps.re);
    *beta = 0.5 * eps.im;
    *rho = *delta * k0 * k0 / (2.0 * constants::kPi * constants::kElectronRadius);
}

} // namespace tessarin
