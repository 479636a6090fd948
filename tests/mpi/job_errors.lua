-- Errors inside a distributed call come out as in one process: a factor
-- function that returns no factors (or a NaN factor) only for a job in rank
-- 2's block (of 9 jobs on 3 ranks) raises the same script error of Run and
-- CalcFields on every rank,
-- with the "finished" lines of the jobs before it; a film that cannot be
-- built writes its message once and raises the common error; the jobs keep
-- their results.
local ranks = tonumber(os.getenv("TESSARIN_TEST_RANKS") or "1")
if vovu.mpi.Size() ~= ranks then error("expected " .. ranks .. " ranks") end
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
local broken = false
local atom = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w)
  if broken and e > 8065 then return broken == "nan" and Vec2(0 / 0, 8) or "no factor" end
  return Vec2(20 * w, 8)
end)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddAtom(0, atom, Vec3(0, 0, 0))
vovu.slab.SetStructure("0,0,0")
vovu.light.SetThetaPhi(170, 0)
for j = 0, 8 do
  vovu.light.SetEnergy(8000 + 10 * j)
  vovu.queue.Add()
end
local function results()
  local t = {}
  for j = 0, vovu.queue.GetN() - 1 do
    vovu.queue.Activate(j)
    t[#t + 1] = string.format("%a %a", vovu.GetReflectedIntensity(0), vovu.queue.GetField(j, 1))
  end
  return table.concat(t, " ")
end
vovu.queue.Run()
vovu.queue.CalcFields()
local before = results()
print(before)

broken = true
print(pcall(vovu.queue.Run))
print(pcall(vovu.queue.CalcFields))
print("kept", results() == before)
broken = "nan"
print(pcall(vovu.queue.Run))
print(pcall(vovu.queue.CalcFields))
print("kept", results() == before)
broken = false

vovu.slab.SetStructure("0,0,NOWHERE")
print(pcall(vovu.queue.Run))
print(pcall(vovu.queue.CalcFields))
print("kept", results() == before)
