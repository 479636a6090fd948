-- The simplex of vovu.fit.Iterate ranks a NaN error below every number: a
-- start where the model breaks down (x < 0.5 here) is left for the finite
-- points, where it once stayed with chi2 nan; a trial point in the NaN
-- region no longer stalls the search (from 3 it stopped at the edge, 2.5).
-- The reported chi2 is the function's own value.
local function fit(start)
  vovu.fit.Clear()
  vovu.fit.AddVariable(start, 0.5, -10, 10, "x")
  vovu.fit.SetErrorFunction(function(p)
    if p.x < 0.5 then return 0 / 0 end
    return (p.x - 2) ^ 2
  end)
  local r = vovu.fit.Iterate(50)
  print(string.format("start %g: x = %.6f, chi2 = %.3g", start, r.values.x, r.chi2))
end
fit(0.2)
fit(3)
-- Everywhere NaN: the result is one of the points tried, with chi2 nan.
vovu.fit.Clear()
vovu.fit.AddVariable(1, 0.5, -10, 10, "x")
vovu.fit.SetErrorFunction(function() return 0 / 0 end)
local r = vovu.fit.Iterate(5)
print(r.values.x, r.chi2 ~= r.chi2)
