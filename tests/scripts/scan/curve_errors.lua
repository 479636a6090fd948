-- Argument errors of vovu.scan.Reflectivity and vovu.scan.Energies, each
-- with its message; and a film that cannot be evaluated.
vovu.light.SetEnergy(8048) -- 2 k0 = 8.157 1/Angstrom
vovu.slab.CreateMaterial("Si", "Si", 2.33, 0)
vovu.slab.SetSubstrate("Si")
local scan = vovu.scan
local q = {0.1, 0.2}
local cases = {
  function() return scan.Reflectivity() end,
  function() return scan.Reflectivity(0.1) end,
  function() return scan.Reflectivity({0.1, "x"}) end,
  function() return scan.Reflectivity({0.1, 0}) end,
  function() return scan.Reflectivity({-0.1}) end,
  function() return scan.Reflectivity({9}) end,
  -- below a glancing angle of 1e-6 rad no calculation resolves the angle
  function() return scan.Reflectivity({1e-9}) end,
  function() return scan.Reflectivity({0 / 0}) end,
  function() return scan.Reflectivity(q, 5) end,
  function() return scan.Reflectivity(q, {1, 2}) end,
  function() return scan.Reflectivity(q, {polarisation = "S"}) end,
  function() return scan.Reflectivity(q, {beam = 0}) end,
  function() return scan.Reflectivity(q, {polarization = "X"}) end,
  function() return scan.Reflectivity(q, {polarization = "SP"}) end,
  function() return scan.Reflectivity(q, {polarization = 1}) end,
  function() return scan.Reflectivity(q, {polarization = "unpolarised"}) end,
  function() return scan.Reflectivity(q, {polarization_factor = 1.5}) end,
  function() return scan.Reflectivity(q, {polarization_factor = "half"}) end,
  function() return scan.Reflectivity(q, {polarization = "S", polarization_factor = 0.9}) end,
  function() return scan.Reflectivity(q, {resolution = -0.001}) end,
  function() return scan.Reflectivity(q, {resolution = "wide"}) end,
  function() return scan.Reflectivity(q, {relative_resolution = math.huge}) end,
  function() return scan.Reflectivity(q, {angular_resolution = -0.01}) end,
  function() return scan.Reflectivity(q, {wavelength_resolution = 0 / 0}) end,
  function() return scan.Reflectivity(q, {resolution = 0.001, resolution_points = 0}) end,
  function() return scan.Reflectivity(q, {resolution = 0.001, resolution_points = 2.5}) end,
  function() return scan.Reflectivity(q, {resolution = 0.001, resolution_range = 0}) end,
  -- beyond 37 sigma the Gaussian weights underflow
  function() return scan.Reflectivity(q, {resolution = 0.001, resolution_points = 2,
                                           resolution_range = 40}) end,
  function() return scan.Reflectivity(q, {resolution = 0.001, resolution_range = 1e308}) end,
  function() return scan.Reflectivity(q, {theta_offset = 91}) end,
  function() return scan.Reflectivity(q, {theta_offset = math.huge}) end,
  function() return scan.Reflectivity(q, {footprint = 0.1}) end,
  function() return scan.Reflectivity(q, {footprint = {0.1}}) end,
  function() return scan.Reflectivity(q, {footprint = {0.1, -10}}) end,
  function() return scan.Reflectivity(q, {footprint = {beam_height = 0.1, sample_length = 10,
                                                       profile = "flat"}}) end,
  -- the footprint's own fields are checked by name too
  function() return scan.Reflectivity(q, {footprint = {0.1, 10, profil = "gaussian"}}) end,
  function() return scan.Reflectivity(q, {footprint = {0.1, 10, 3}}) end,
  function() return scan.Reflectivity(q, {footprint = {0.1, 10, [true] = 1}}) end,
  function() return scan.Reflectivity(q, {footprint = {0.1, 10, beam_height = 0.2}}) end,
  function() return scan.Reflectivity(q, {footprint = {beam_height = 0.1, beam_sigma = 0.04,
                                                       sample_length = 10}}) end,
  function() return scan.Reflectivity(q, {footprint = {beam_sigma = 0.04, sample_length = 10,
                                                       profile = "uniform"}}) end,
  function() return scan.Reflectivity(q, {footprint = {sample_length = 10}}) end,
  function() return scan.Reflectivity(q, {footprint = {beam_sigma = -1, sample_length = 10}}) end,
  function() return scan.Reflectivity(q, {scale = 0 / 0}) end,
  function() return scan.Reflectivity(q, {background = "none"}) end,
  function() return scan.Energies() end,
  function() return scan.Energies({8000, -1}) end,
  function() return scan.Energies({8000, math.huge}) end,
  -- every energy lies in the range of vovu.light.SetEnergy
  function() return scan.Energies({1e300, 1e-300}) end,
  function() return scan.Energies({8000, 1e-4}) end,
  function() return scan.Energies({8000}, {resolution = 0.001}) end,
  function() return scan.Energies({8000}, {beam = 1}) end,
  function() return scan.Energies({8000}, {beam = -1}) end,
  function() return scan.Energies({8000}, {polarization = "Q"}) end,
  function() return scan.Energies({8000}, {energy_resolution = -1}) end,
  function() return scan.Energies({8000}, {relative_energy_resolution = 0 / 0}) end,
  function() return scan.Energies({8000}, {theta_offset = 0.01}) end,
  function() return scan.Energies({8000}, {angular_resolution = 0.01}) end,
  function() return scan.Energies({8000}, {polarization = "unpolarized",
                                           polarization_factor = 0.5}) end,
  function() return scan.Energies({8000}, {energy_resolution = 1, resolution_points = 0}) end,
  function() return scan.Energies({8000}, {energy_resolution = 1, resolution_range = -2}) end,
  -- the nodes of a wide resolution would reach energies at or below 0
  function() return scan.Energies({9000, 8000}, {energy_resolution = 2000}) end,
  function() return scan.Energies({8000}, {relative_energy_resolution = 0.3}) end,
  function() return scan.Energies({9999000}, {energy_resolution = 1000}) end,
  function() return scan.Energies({8000}, {footprint = {0.1}}) end,
  -- each scan takes the resolution of its own axis
  function() return scan.Energies({8000}, {relative_resolution = 0.01}) end,
  function() return scan.Reflectivity(q, {energy_resolution = 1}) end,
}
for _, f in ipairs(cases) do
  print(pcall(f))
end
-- Both footprint forms are the same; at q_z = 0.05 the beam overfills the
-- sample (sin alpha = 0.006), at 0.2 it does not.
local qf = {0.05, 0.2}
local a = scan.Reflectivity(qf, {footprint = {0.1, 10}})
local b = scan.Reflectivity(qf, {footprint = {beam_height = 0.1, sample_length = 10}})
local bare = scan.Reflectivity(qf)
print(a[1] == b[1] and a[2] == b[2], a[1] < bare[1], a[2] == bare[2])
-- A film that cannot be evaluated: its messages, then a script error.
vovu.slab.SetStructure("NOTHING")
print(pcall(scan.Reflectivity, q))
print(pcall(scan.Energies, {8000, 9000}))
