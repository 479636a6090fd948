-- Named variables: the error function's table holds each named variable
-- under its name beside the zero-based index; the report prints the names
-- after the values; unnamed variables print as before.
--
-- The data are the model at (3, 0.25, 0.5) without noise, so the fit ends
-- there, at |f|^2 <= 1e-17 (reason 6), with errors below the printed digits;
-- the chi2 lines take that bound as a range (their digits are rounding
-- noise).  The script prints the start's sum of squares in the report's
-- format.  The evaluation counts follow the rounding of the CPU's
-- linear-algebra kernels: ranges in the expected output.
vovu.fit.AddVariable(1, 0.5, 0, 10, "amplitude")
vovu.fit.AddVariable(0.1, 0.05, 0, 1)
vovu.fit.AddVariable(0.5, 0.1, -5, 5, "offset_2")
local first = true
local function residuals(p)
  if first then
    local keys = {}
    for k, v in pairs(p) do keys[#keys + 1] = tostring(k) .. "=" .. tostring(v) end
    table.sort(keys)
    print(table.concat(keys, " "))
    print("same values", p.amplitude == p[0], p.offset_2 == p[2])
    first = false
  end
  local r = {}
  for i = 1, 20 do
    local t = i - 1
    r[i] = p.amplitude * math.exp(-p[1] * t) + p.offset_2 - 3 * math.exp(-0.25 * t) - 0.5
  end
  return r
end
vovu.fit.SetErrorFunction(residuals)
local result = vovu.fit.LM(100, 20)
local start = 0
for i = 1, 20 do
  local t = i - 1
  start = start + (1.0 * math.exp(-0.1 * t) + 0.5 - 3 * math.exp(-0.25 * t) - 0.5) ^ 2
end
print(string.format("at the start:   initial ||e||_2: %f", start))
print("values by name", result.values.amplitude == result.values[1],
      result.values.offset_2 == result.values[3], result.values[2] ~= nil)
print("errors by name", result.errors.amplitude == result.errors[1])
-- Iterate hands the names too (from the start values, which LM kept), and
-- its result holds them.
first = true
vovu.fit.SetErrorFunction(function(p)
  local s = 0
  for _, r in ipairs(residuals(p)) do s = s + r * r end
  return s
end)
local simplex = vovu.fit.Iterate(1)
print("Iterate values by name", simplex.values.offset_2 == simplex.values[3])
-- Clear removes the names with the variables: a name may be used again.
-- {a - 4, 0.5} from a = 2 (chi2 4 + 0.25) ends at a = 4 with chi2 0.25 and
-- the error sqrt((J^T J)^-1 chi2 / (n - m)) = 0.5.
vovu.fit.Clear()
vovu.fit.AddVariable(2, 0.5, 0, 10, "amplitude")
vovu.fit.SetErrorFunction(function(p) return {p.amplitude - 4, 0.5} end)
vovu.fit.LM(10, 2)
