-- vovu.slab.GetProfile: the depth profile of a capped film on a substrate,
-- against the error-function profile computed here from the optical
-- constants of its materials, and the sharp steps it tends to as the
-- roughness goes to 0.
vovu.light.SetEnergy(8048)
local slab = vovu.slab
slab.CreateMaterial("Si", "Si", 2.33, 0)
slab.CreateMaterial("Ta", "Ta", 16.6, 200)
slab.CreateMaterial("Cap", "Ta2O5", 8.2, 25)
slab.SetStructure("Cap,Ta")
slab.SetSubstrate("Si")

-- erf(x) by Simpson's rule on 2000 intervals: 2 / sqrt(pi) times the
-- integral of exp(-t^2) from 0 to x; error below 1e-13 for |x| <= 10.
local function erf(x)
  if x < 0 then return -erf(-x) end
  if x > 10 then return 1 end
  local n, h = 2000, x / 2000
  local sum = 1 + math.exp(-x * x)
  for i = 1, n - 1 do
    local t = i * h
    sum = sum + (i % 2 == 1 and 4 or 2) * math.exp(-t * t)
  end
  return 2 / math.sqrt(math.pi) * sum * h / 3
end

-- The profile written out: vacuum, Cap from 0, Ta from 25, Si from 225 Angstrom,
-- each face an error-function step of the roughness of the layer behind it.
local media = {}
for _, name in ipairs({"Cap", "Ta", "Si"}) do
  local d, b = slab.GetOpticalConstants(name)
  media[#media + 1] = {d, b}
end
local function written(z, sigmas)
  local faces = {0, 25, 225}
  local delta, beta, before = 0, 0, {0, 0}
  for k, face in ipairs(faces) do
    local s = sigmas[k]
    local phi
    if s > 0 then phi = (1 + erf((z - face) / (s * math.sqrt(2)))) / 2
    else phi = z > face and 1 or (z < face and 0 or 0.5) end
    delta = delta + (media[k][1] - before[1]) * phi
    beta = beta + (media[k][2] - before[2]) * phi
    before = media[k]
  end
  return delta, beta
end

local depths = {}
for z = -30, 260, 0.5 do depths[#depths + 1] = z end
local lambda = 12398.326 / 8048

local function compare(sigmas, tolerance)
  slab.SetRoughness("Cap", sigmas[1])
  slab.SetRoughness("Ta", sigmas[2])
  slab.SetRoughness("Si", sigmas[3])
  local delta, beta, rho = slab.GetProfile(depths)
  assert(#delta == #depths and #beta == #depths and #rho == #depths)
  local worst = 0
  for i, z in ipairs(depths) do
    local d, b = written(z, sigmas)
    worst = math.max(worst, math.abs(delta[i] - d), math.abs(beta[i] - b))
    -- The electron density is 2 pi delta / (r_e lambda^2).
    local expected = 2 * math.pi * delta[i] / (2.8179403267e-5 * lambda * lambda)
    assert(math.abs(rho[i] - expected) <= 1e-12 * expected + 1e-300, z)
    -- A number gives what the array gives.
    local d1, b1, r1 = slab.GetProfile(z)
    assert(d1 == delta[i] and b1 == beta[i] and r1 == rho[i], z)
  end
  print(string.format("roughness %g %g %g: within %g of the profile written out",
                      sigmas[1], sigmas[2], sigmas[3], tolerance), worst <= tolerance)
end

-- The program sums eps = 1 - 2 delta + 2 i beta, whose real part near 1 is
-- held to 1.1e-16, so delta to 5.5e-17 per step summed; the erf here is good
-- to 1e-13 of steps of 4e-5.  2e-16 allows both; the steps are 1e-5 and more.
compare({4, 6, 3}, 2e-16)
compare({0, 0, 0}, 2e-16)
-- sigma -> 0 away from the faces (points every 0.5 Angstrom lie on the faces
-- or at least 0.5 Angstrom = 5e5 sigma from them): the sharp steps.
compare({1e-6, 1e-6, 1e-6}, 2e-16)

-- Values in front of the film, inside its layers and in the substrate.  The
-- electron density is that of the Thomson scattering with f1 at this energy:
-- Ta 3.71 e/A^3 (4.03 counting all its electrons, f1 is about 67 of 73 at
-- 8 keV), Si 0.712 (0.699: f1 = 14.3 of 14).
slab.SetRoughness("Cap", 0)
slab.SetRoughness("Ta", 0)
slab.SetRoughness("Si", 0)
for _, z in ipairs({-10, 10, 100, 1000}) do
  print(z, string.format("%.5e %.5e %.4f", slab.GetProfile(z)))
end

-- A crystal of slabs: each slab drawn as its own average, the medium a
-- homogeneous layer of that slab alone has.
vovu.rl.Set(Vec2(2.87, 0), Vec2(0, 2.87), 2.87)
vovu.light.SetEnergy(7000)
local fe = vovu.atom.NewAtom("Fe")
slab.AddSlabs(2, 1.435)
slab.AddAtom(0, fe, Vec3(0, 0, 0))
slab.AddAtom(1, fe, Vec3(1.435, 1.435, 0))
slab.CreateCrystal("FeBlock", "20*(0,1)")
slab.CreateHom("Fe0", "0")
slab.SetStructure("FeBlock")
slab.SetSubstrate()
local d0, b0 = slab.GetOpticalConstants("Fe0")
local d, b, rho = slab.GetProfile({0.7, 20.8, 57.3, 57.5})
print("slabs as their averages", d[1] == d0 and b[1] == b0 and d[2] == d0 and d[3] == d0,
      d[4] == 0 and b[4] == 0)
-- 2 atoms in 2.87^3 A^3 with f1 = Z + f' below the K edge at 7112 eV, where
-- f' is about -4 electrons: 2 * 22 / 23.6 = 1.9 e/A^3.
print(string.format("bcc iron at 7000 eV: %.4f e/A^3", rho[1]))
