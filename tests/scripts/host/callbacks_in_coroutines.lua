-- Script callbacks (factor functions, the fit's error function) work the
-- same whichever coroutine starts the calculation, their result errors are
-- script errors of the calling function there, and a callback that yields
-- gets the script error "cannot yield from a callback".
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.light.SetEnergy(8000)
vovu.light.SetThetaPhi(80, 0)
local good = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w)
  -- a callback may use coroutines of its own
  local gen = coroutine.wrap(function() coroutine.yield(20) end)
  return Vec2(gen(), 3)
end)
local number = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w) return 5 end)
local yielding = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w)
  coroutine.yield(1)
  return Vec2(1, 1)
end)
local yieldingInPcall = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w)
  pcall(coroutine.yield, 1)
  return Vec2(1, 1)
end)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddAtom(0, good, Vec3(0, 0, 0))
vovu.slab.SetStructure("0,0")
local direction = Vec3(1, 0, 1)
local probe = vovu.ScatterAtom(good, direction)
vovu.Scatter()
local r = vovu.GetReflectedIntensity(0)

local function cases()
  print("ScatterAtom", vovu.ScatterAtom(good, direction) == probe)
  vovu.Scatter()
  print("Scatter", vovu.GetReflectedIntensity(0) == r)
  for _, c in ipairs({{"number", number}, {"yield", yielding}, {"yield in pcall", yieldingInPcall}}) do
    print(c[1], pcall(vovu.ScatterAtom, c[2], direction))
  end
  return "done"
end

print("-- main thread")
cases()
for _, wrap in ipairs({"coroutine", "nested coroutine"}) do
  print("-- " .. wrap)
  local co = coroutine.create(wrap == "coroutine" and cases or function()
    return select(2, coroutine.resume(coroutine.create(cases)))
  end)
  print(coroutine.resume(co))
  print(coroutine.status(co))
end

-- The fit's error function from a coroutine, and yielding from it.
vovu.fit.AddVariable(1, 0.5, 0, 4)
vovu.fit.SetErrorFunction(function(p) return (p[0] - 2)^2 end)
print("-- fit")
print(coroutine.resume(coroutine.create(function() vovu.fit.Iterate(3) return "fitted" end)))
vovu.fit.SetErrorFunction(function(p) coroutine.yield() return 0 end)
print(coroutine.resume(coroutine.create(function() return pcall(vovu.fit.Iterate, 1) end)))
print(pcall(vovu.fit.LM, 5, 1))
