-- LM and DE never hand the error function a value outside the bounds: an
-- error function that records every value it is called with.  The data pull
-- each variable beyond its bound, so the fits press against the bounds.
local seen = {}
local function record(p)
  for i = 0, 2 do
    local v = p[i]
    seen[i] = seen[i] or {min = v, max = v}
    seen[i].min, seen[i].max = math.min(seen[i].min, v), math.max(seen[i].max, v)
  end
end
-- the least-squares answer is (7, -3, 12)
vovu.fit.SetErrorFunction(function(p)
  record(p)
  return {p.a - 7, p.b + 3, p.c - 12, 0.1 * (p.a + p.b)}
end)
local function variables()
  vovu.fit.Clear()
  vovu.fit.AddVariable(1, 0.5, 0, 5, "a")          -- two bounds
  vovu.fit.AddVariable(1, 0.5, -1, math.huge, "b") -- lower only
  vovu.fit.AddVariable(2, 0.5, -math.huge, 10, "c") -- upper only
end
local function check(label, result)
  print(label, "a in [0, 5]:", seen[0].min >= 0 and seen[0].max <= 5,
        "b >= -1:", seen[1].min >= -1, "c <= 10:", seen[2].max <= 10)
  print(string.format("  ends at the bounds: %.4f %.4f %.4f", result.values.a,
                      result.values.b, result.values.c))
  seen = {}
end

variables()
local lm = vovu.fit.LM(200, 4, {quiet = true})
check("LM", lm)
-- on a bound the curvature says nothing of the allowed range: no error
print("  errors on the bounds", lm.errors.a, lm.errors.b, lm.errors.c)
vovu.fit.Clear()
vovu.fit.AddVariable(1, 0.5, 0, 5, "a")
vovu.fit.AddVariable(1, 0.5, -1, 3, "b")
vovu.fit.AddVariable(2, 0.5, -4, 10, "c")
check("DE", vovu.fit.DE({seed = 3, quiet = true, generations = 100}))

-- Start values outside the bounds are refused by LM before any call.
local calls = 0
vovu.fit.SetErrorFunction(function(p) calls = calls + 1 return {p[0]} end)
for _, case in ipairs({{6, 0, 5}, {-2, -1, math.huge}, {11, -math.huge, 10}}) do
  vovu.fit.Clear()
  vovu.fit.AddVariable(case[1], 0.1, case[2], case[3], "v")
  local ok, message = pcall(vovu.fit.LM, 10, 1)
  print((message:gsub("^[^:]*:%d+: ", "")))
end
print("calls", calls)
-- Bounds that are no interval (lower >= upper, as scripts long wrote 0, 0 for
-- LM) and bounds at +-1e10 leave LM free.
vovu.fit.SetErrorFunction(function(p) return {p[0] - 2e3, p[1] + 7} end)
vovu.fit.Clear()
vovu.fit.AddVariable(1, 0, 0, 0)
vovu.fit.AddVariable(1, 0, -1e10, 1e10)
local free = vovu.fit.LM(50, 2, {quiet = true})
print("free", free.values[1], free.values[2])
