-- vovu.data.Read on the files instruments write: one Ta film scan (2theta
-- 0.2 ... 0.7 degrees, six points, the first two behind an attenuator of
-- 98.2, 0.5 s a point) as PANalytical XRDML, Rigaku RAS, SPEC and NeXus
-- (HDF5), read with the file's own wavelength or the one given, with
-- Poisson errors, monitor and time normalisation, range and exclude.
local function show(title, d)
  print(title)
  local keys = {}
  for k in pairs(d) do keys[#keys + 1] = k end
  table.sort(keys)
  for _, k in ipairs(keys) do
    local v = d[k]
    if type(v) == "table" then
      local text = {}
      for i = 1, #v do text[i] = string.format("%.6g", v[i]) end
      print("", k, table.concat(text, " "))
    else
      print("", k, v)
    end
  end
end

-- XRDML: Cu K-alpha1 from the file; counts times the attenuation factors
-- over the counting time: 1551 * 98.2 / 0.5 = 304616 counts/s, and the
-- Poisson errors sqrt(max(counts, 1)) scaled alike (0 counts: sqrt(1) / 0.5).
local xrdml = vovu.data.Read("ta_film.xrdml")
show("xrdml", xrdml)

-- q_z = 4 pi sin(2theta / 2) / lambda, computed here.
local lambda = 1.5405980
for i, a in ipairs(xrdml.angle) do
  local q = 4 * math.pi * math.sin(math.rad(a / 2)) / lambda
  assert(math.abs(xrdml.x[i] - q) < 1e-15, i)
end
print("q_z from 2theta and the file's wavelength: as computed here")

-- RAS: a continuous scan at 0.2 deg/min in steps of 0.1 deg, 30 s a point.
local ras = vovu.data.Read("ta_film.ras")
show("ras", ras)
-- SPEC has no wavelength of its own and no attenuation factors; with the
-- same counting time it gives the XRDML rates over the factors.
local spec = vovu.data.Read("ta_film.spec", {scan = 12, x = "Two Theta", y = "det",
                                             x_unit = "2theta", wavelength = 1.540593})
show("spec, scan 12", spec)
for i = 1, #spec.y do
  assert(spec.x[i] == ras.x[i])
  local factor = i <= 2 and 98.2 or 1
  assert(math.abs(spec.y[i] * factor - xrdml.y[i]) <= 1e-12 * xrdml.y[i])
end
-- Its monitor normalises instead of the time.
show("spec, monitor", vovu.data.Read("ta_film.spec", {scan = 12, monitor = "mon",
                                                      x_unit = "2theta", energy = 8047.8}))
show("spec, scan 11 as q", vovu.data.Read("ta_film.spec", {scan = 11, x = "Theta"}))

-- NeXus: the default plot gives x and y; the monitor and time by path.
show("nexus", vovu.data.Read("ta_film.nxs", {x_unit = "2theta", wavelength = 1.540598}))
show("nexus, named", vovu.data.Read("ta_film.nxs", {
  x = "/entry/data/two_theta", y = "/entry/data/counts", monitor = "/entry/monitor/data",
  x_unit = "2theta", wavelength = 1.540598, sigma = "poisson"}))

-- Counts kept as counts, a fixed time, a range and an excluded point.
show("xrdml, time = false", vovu.data.Read("ta_film.xrdml", {time = false}))
show("ras, time = 2", vovu.data.Read("ta_film.ras", {time = 2}))
show("xrdml, range and exclude", vovu.data.Read("ta_film.xrdml", {
  range = {0.02, 0.06}, exclude = {{0.035, 0.037}}}))
show("the second scan of two", vovu.data.Read("two_scans.xrdml", {scan = 2}))

-- Text: what x holds said by x_unit; the format forced.
show("text, x_unit = 2theta", vovu.data.Read("scan.csv", {x_unit = "2theta",
                                                           wavelength = 1.540598}))
show("ras forced", vovu.data.Read("ta_film.ras", {format = "ras"}))
