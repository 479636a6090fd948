-- Field factors: the front entry receives the incident amplitude, the values
-- fall through the absorbing film, are stable, and reach the atoms as their
-- layer value together with the slab number.
--
-- Each entry k passes on its value times the modulus of one plane's forward
-- transmission, t = 1 / (1 + alpha (f2 + i f1)) with alpha = 2 pi r_e rho / k_z
-- (a sheet of rho atoms per unit area, here 1/9 per square Angstrom, whose
-- atoms are driven by the field they themselves make as well as the incident
-- one: t = 1 / (1 - s) for the single-scattering amplitude s; f1 = 20 w from the entry's own value w, f2 = 8): the
-- values the script prints are that recursion's, which it computes itself
-- and compares to rounding (1e-12 over five products).
dofile("common_film.lua.in")
dofile("light_check.lua.in")
local k0 = 2 * math.pi / (12398.326 / 8000)
local function expectedFields(theta)
  local alpha = 2 * math.pi * 2.8179403267e-5 / 9 / (k0 * math.abs(math.cos(math.rad(theta))))
  local w, values = 1, {}
  for k = 0, 4 do
    values[k] = w
    w = w / math.sqrt((1 + alpha * 8) ^ 2 + (alpha * 20 * w) ^ 2)
  end
  return values
end
vovu.light.SetThetaPhi(170, 0)
GetLayeredField()
print(table.concat(seen, " ")) -- field walk: each entry computed with its own value
local want, walk = expectedFields(170), {}
for k = 0, 4 do walk[#walk + 1] = string.format("%d:%.6f", k, want[k]) end
print("as the plane transmission gives", table.concat(walk, " ") == table.concat(seen, " "))
print(GetLayerIndex())
seen = {}
vovu.Scatter()
print(table.concat(seen, " ")) -- the builder hands them to the atoms
local first = seen
seen = {}
GetLayeredField()
seen = {}
vovu.Scatter()
print(table.concat(seen, " ") == table.concat(first, " ")) -- running twice: identical
-- Queue: each job gets its own values; a job never computed reports 1.
vovu.queue.Add()
vovu.light.SetThetaPhi(120, 0)
vovu.queue.Add()
print(vovu.queue.GetField(0, 0), vovu.queue.GetField(1, 3))
vovu.queue.CalcFields()
for i, theta in ipairs({170, 120}) do
  local want, ok = expectedFields(theta), true
  for k = 0, 4 do ok = ok and math.abs(vovu.queue.GetField(i - 1, k) - want[k]) < 1e-12 end
  -- beyond the film's five entries: 1
  print("job " .. (i - 1) .. ": the plane transmission's values", ok, vovu.queue.GetField(i - 1, 5))
end
print("the last job's light", isLight(8000, 120, 0)) -- CalcFields leaves it in the state
for _, args in ipairs({{-1, 0}, {2, 0}, {0, -1}}) do
  print(pcall(function() return vovu.queue.GetField(args[1], args[2]) end))
end
