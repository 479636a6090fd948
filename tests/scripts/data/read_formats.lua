-- vovu.data.Read on the formats of measured data: header and comment lines,
-- blank lines, mixed line ends, commas, a sigma and a resolution column,
-- chosen columns, and the x quantity with its conversion to q_z.
local function show(d)
  local keys = {}
  for k in pairs(d) do keys[#keys + 1] = k end
  table.sort(keys)
  for _, k in ipairs(keys) do
    local v = d[k]
    if type(v) == "table" then
      local text = {}
      for i = 1, #v do text[i] = string.format("%.6g", v[i]) end
      print(k, table.concat(text, " "))
    else
      print(k, v)
    end
  end
  print()
end

show(vovu.data.Read("reflectivity.dat"))

-- Without sigma: the third column is not read.
show(vovu.data.Read("reflectivity.dat", {columns = {x = 1, y = 2}}))

-- 2theta in degrees, converted at the energy given (8048 eV: lambda = 1.5406 A):
-- qz = (4 pi / lambda) sin(2theta / 2), e.g. 0.0284735 at 0.4 degrees, and
-- the resolution (a width of 2theta) qz_resolution = (4 pi / lambda)
-- cos(2theta / 2) width / 2 in radians, 0.000711835 for 0.01 degrees.
local scan = vovu.data.Read("scan.csv", {x = "2theta", energy = 8048})
show(scan)

-- The same at the current energy of the light, which Read uses by default.
vovu.light.SetEnergy(8048)
local again = vovu.data.Read("scan.csv", {x = "2theta"})
for i = 1, #scan.qz do assert(again.qz[i] == scan.qz[i]) end
-- theta = 2theta / 2 gives the same q_z as the program's own geometry
-- (polar angle 90 + theta for light from above).
for i = 1, #scan.x do
  local q = vovu.scan.ThetaToQz(90 + scan.x[i] / 2)
  assert(math.abs(q - scan.qz[i]) < 1e-12, i)
end
print("2theta and ThetaToQz agree")
print()

-- An energy scan with text in the columns that are not read.
show(vovu.data.Read("energy.dat", {x = "energy", columns = {x = 2, y = 4, sigma = 5}}))
