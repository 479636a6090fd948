-- Atoms whose factors come from script functions: on any thread count the
-- functions get the same calls and the results are the same bit for bit
-- (a claim about one machine, compared within one run).
-- Run calculates the jobs on the threads, so the calls may come in another
-- order (compared sorted); CalcFields walks the jobs in order on the
-- script's thread, so its calls come in the order of one thread.  A function
-- that fails ends the run with its message.
dofile("common_film.lua.in")
-- A second atom whose factor changes with the energy of the job.
local edge = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w)
  seen[#seen + 1] = string.format("%.3f", e)
  return Vec2(10 + 1e-3 * (e - 8000), 2)
end)
vovu.slab.AddAtom(0, edge, Vec3(1.5, 1.5, 0))
for i = 0, 7 do
  vovu.light.SetEnergy(8000 + 5 * i)
  vovu.light.SetThetaPhi(150 + 5 * i, 10)
  vovu.queue.Add()
end
-- The calls as text (in call order, or sorted), and results of every job.
local function calls_and_result(n, what, sorted)
  vovu.SetThreads(n)
  seen = {}
  what()
  if sorted then table.sort(seen) end
  local r = {}
  for j = 0, vovu.queue.GetN() - 1 do
    vovu.queue.Activate(j)
    r[#r + 1] = string.format("%.17g", vovu.GetReflectedIntensity(0))
    r[#r + 1] = string.format("%.17g", vovu.queue.GetField(j, 2))
  end
  return table.concat(seen, " "), table.concat(r, " ")
end
local c1, r1 = calls_and_result(1, vovu.queue.Run, true)
local c3, r3 = calls_and_result(3, vovu.queue.Run, true)
print("run", #c1 > 0, c1 == c3, r1 == r3)
vovu.queue.SetQuiet(true)
local c1, f1 = calls_and_result(1, vovu.queue.CalcFields, false)
local c3, f3 = calls_and_result(3, vovu.queue.CalcFields, false)
print("fields", #c1 > 0, c1 == c3, f1 == f3)

local bad = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w)
  if e > 8050 then error("no factor above 8050 eV") end
  return Vec2(20, 8)
end)
vovu.slab.AddAtom(0, bad, Vec3(1, 1, 0))
vovu.SetThreads(2)
vovu.queue.SetQuiet(false)
vovu.queue.Clear()
for _, e in ipairs({8000, 8020, 8100, 8000}) do
  vovu.light.SetEnergy(e)
  vovu.queue.Add()
end
vovu.queue.Run()
print("not reached")
