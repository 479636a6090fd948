-- vovu.queue.Run stopped by an error keeps every job's results from the
-- last successful run: a film that cannot be built (its message, then the
-- script error "Error in BuildScatterMatrix: Could not interpret script"),
-- and a factor function that fails in the second job only (a script error
-- of Run, raised after the first job was computed).
dofile("common_film.lua.in")
local broken = false
local probe = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w)
  if broken and e > 8050 then return "no factor" end
  return Vec2(5, 1)
end)
vovu.slab.AddAtom(0, probe, Vec3(1.5, 1.5, 0))
vovu.light.SetThetaPhi(170, 0)
vovu.queue.Add()
vovu.light.SetEnergy(8100)
vovu.queue.Add()
vovu.queue.Run()
local function results()
  local t = {}
  for i = 0, 1 do
    vovu.queue.Activate(i)
    t[#t + 1] = string.format("%.17g %.17g", vovu.GetReflectedIntensity(0),
                              vovu.GetTransmittedIntensity(0))
  end
  return table.concat(t, " ")
end
local before = results()
vovu.slab.SetStructure("0,0,NOWHERE")
print(pcall(vovu.queue.Run))
print("kept", results() == before)
vovu.slab.SetStructure("0")
broken = true
print(pcall(vovu.queue.Run))
print("kept", results() == before)
broken = false
vovu.queue.Run()
print("changed", results() ~= before)
