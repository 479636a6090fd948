-- The simplex search through vovu.fit: evaluated points, clamping, step
-- counts, and which error function is called.
local function show(label, t)
  io.write(label, ":")
  for i = 0, 3 do
    if t[i] ~= nil then io.write(" ", t[i]) end
  end
  io.write("\n")
end

-- (x - 3)^2 from 0 with step 1: build 0 and 1, reflect to 2, expand to 3,
-- end at the vertex that was lowest when the step began (1).
vovu.fit.AddVariable(0, 1, -10, 10)
vovu.fit.SetErrorFunction(function(t) show("first", t) return 1e9 end)
vovu.fit.SetErrorFunction(function(t) show("x", t) return (t[0] - 3)^2 end)
vovu.fit.Iterate(1)

-- No step, no call.
vovu.fit.Iterate(0)
vovu.fit.Iterate(-2)
print("after Iterate(0) and Iterate(-2)")

-- Three steps for 2.5: the model is left at the best vertex, 3.
local calls = 0
vovu.fit.SetErrorFunction(function(t) calls = calls + 1 last = t[0] return (t[0] - 3)^2 end)
vovu.fit.Iterate(2.5)
print("calls", calls, "last", last)

-- A start value inside the bounds is kept; a step past the upper bound is
-- clamped to it.
vovu.fit.Clear()
vovu.fit.AddVariable(1, 0.1, 0, 2)
vovu.fit.AddVariable(5, 10, -1, 6)
vovu.fit.SetErrorFunction(function(t) show("two", t) return t[0] + t[1] end)
vovu.fit.Iterate(1)

-- Crossed bounds (lower 2, upper 1): every coordinate becomes 1.
vovu.fit.Clear()
vovu.fit.AddVariable(0, 1, 2, 1)
vovu.fit.SetErrorFunction(function(t) show("crossed", t) return t[0] end)
vovu.fit.Iterate(1)

-- No variables: Iterate(5) calls once, with an empty table.
vovu.fit.Clear()
vovu.fit.SetErrorFunction(function(t) print("empty call", next(t)) return 0 end)
vovu.fit.Iterate(5)

-- A result that is not a number is a script error of Iterate.
vovu.fit.SetErrorFunction(function(t) return "abc" end)
print(pcall(function() vovu.fit.Iterate(1) end))
-- Arguments are numbers.
print(pcall(function() vovu.fit.AddVariable(1, "step", 0, 1) end))
print(pcall(function() vovu.fit.Iterate({}) end))
