-- A roughness at its lower bound: a Ni film on Si measured without
-- roughness (data with a fixed 0.2 % ripple standing in for noise), fitted
-- with the roughness bounded below by 0 from three starts.  Each fit ends
-- with the roughness within its step (0.5 A) of 0: reported at the bound,
-- without an error, and the errors of thickness and scale are those with
-- the roughness held there, so the three fits agree on them within 10 %
-- (the rule), while the roughness stops at a different distance from the
-- bound each time.
dofile("ni_on_si.lua.in")
local qz, model = NiQz, NiOnSi
local data = {y = {}, sigma = {}}
for i, r in ipairs(model({thickness = 187, roughness = 0, scale = 0.95})) do
  data.sigma[i] = math.sqrt(r / 1e6)
  data.y[i] = r * (1 + 0.002 * math.cos(7 * i))
end
vovu.fit.SetErrorFunction(function(p) return vovu.fit.Residuals(model(p), data, "chi2") end)

local first
for k, start in ipairs({{186, 3, 1}, {188, 1, 0.9}, {187.5, 0.3, 0.97}}) do
  vovu.fit.Clear()
  vovu.fit.AddVariable(start[1], 1, 150, 250, "thickness")
  vovu.fit.AddVariable(start[2], 0.5, 0, 15, "roughness")
  vovu.fit.AddVariable(start[3], 0.01, 0.5, 1.5, "scale")
  local r = vovu.fit.LM(100, #qz, {quiet = true})
  first = first or r
  print(string.format("start %d: roughness at bound %s, below 0.5 %s, error %s, correlation %s",
                      k, tostring(r.at_bound.roughness), tostring(r.values.roughness < 0.5),
                      tostring(r.errors.roughness), tostring(r.correlation[1][2])))
  print(string.format("  thickness and scale not at bound %s %s; errors within 10 %% of start 1: %s %s",
                      tostring(r.at_bound.thickness), tostring(r.at_bound[3]),
                      tostring(math.abs(r.errors.thickness / first.errors.thickness - 1) < 0.1),
                      tostring(math.abs(r.errors.scale / first.errors.scale - 1) < 0.1)))
end
