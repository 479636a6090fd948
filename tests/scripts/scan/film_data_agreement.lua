-- vovu.scan.Reflectivity against an independent calculation: the noise-free
-- curves of examples/data/film_on_substrate_model.dat, computed by
-- examples/data/make_film_data.py (plain Python: Parratt recursion with
-- Nevot-Croce factors, its own direct Gaussian convolution) for 187 A of Ni
-- on Si with rough faces, from tessarin's optical constants at 8047.8 eV.
-- A fault in either program (a roughness factor, a phase, the polarization,
-- the resolution sum, scale or background) shows up here.
--
-- Tolerance: 1e-8 relative, point by point. The error budget: the optical
-- constants pass through ten printed digits (5e-11 relative), which the
-- steep critical edge amplifies at most some thirty times (~2e-9, the
-- largest difference seen, at q_z = 0.065); the file's thirteen digits
-- (5e-13); the layer method with Nevot-Croce faces equals the Parratt
-- recursion to rounding; both resolution sums (here 121 nodes over +-8
-- sigma, the generator's 129 nodes over +-8 sigma) have converged to about
-- 1e-12. A film 0.01 A thicker already misses it by orders of magnitude
-- (checked below), as do P polarization (1e-2) or a resolution sum of 17
-- fixed nodes over +-4 sigma (2e-4, the former default).
local PATH = "../../../examples/data/film_on_substrate_model.dat"
local TOLERANCE = 1e-8

local sample = vovu.data.Read(PATH, {columns = {x = 1, y = 2}})
local seen = vovu.data.Read(PATH, {columns = {x = 1, y = 3}})

-- The generator's sample and instrument (see its header).
vovu.light.SetEnergy(8047.8)
vovu.slab.CreateMaterial("Si", "Si", 2.33, 0)
vovu.slab.SetRoughness("Si", 3.0)
vovu.slab.SetStructure("Ni")
vovu.slab.SetSubstrate("Si")
local function film(thickness)
  vovu.slab.CreateMaterial("Ni", "Ni", 8.9, thickness)
  vovu.slab.SetRoughness("Ni", 6.5)
end
local INSTRUMENT = {polarization = "S", resolution = 0.0005, resolution_points = 121,
                    resolution_range = 8, scale = 0.95, background = 3e-7}

-- The largest relative difference, and where.
local function largest(model, data)
  local worst, at = 0, 0
  for i = 1, #data.y do
    local d = math.abs(model[i] / data.y[i] - 1)
    if not (d <= worst) then worst, at = d, i end
  end
  return worst, at
end

local function compare(label, model, data)
  local worst, at = largest(model, data)
  local ok = #model == #data.y and worst <= TOLERANCE
  print(string.format("%s: %d points, largest relative difference below %g: %s", label,
                      #data.y, TOLERANCE, tostring(ok)))
  if not ok then
    io.stderr:write(string.format("%s: relative difference %g at q_z = %g\n", label, worst,
                                  data.qz[at]))
  end
end

film(187.0)
compare("sample alone", vovu.scan.Reflectivity(sample.qz, {polarization = "S"}), sample)
compare("instrument", vovu.scan.Reflectivity(seen.qz, INSTRUMENT), seen)

film(187.01)
local worst = largest(vovu.scan.Reflectivity(sample.qz, {polarization = "S"}), sample)
print("a film 0.01 A thicker differs by more than 100 times the tolerance:",
      worst > 100 * TOLERANCE)
