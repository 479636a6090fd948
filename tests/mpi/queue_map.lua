-- An energy x angle map of a film with five beams, a heavy atom of fixed
-- factors and a light atom whose factors come from a script function of the
-- energy and the field value: every job's intensities and field values are
-- printed as hexadecimal floats, so the output of a run on several ranks
-- equals that of one process bit for bit (on the one machine that runs
-- both).
local ranks = tonumber(os.getenv("TESSARIN_TEST_RANKS") or "1")
if vovu.mpi.Size() ~= ranks then error("expected " .. ranks .. " ranks") end
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.rl.SetRadius(2.2)
local heavy = vovu.atom.NewScatteringFactorAtom(26, 3.5)
local light = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w)
  return Vec2(8 + 0.001 * (e - 7000) * w, 0.2 + 0.05 * w)
end)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddSlabs(1, 2)
vovu.slab.AddAtom(0, heavy, Vec3(0, 0, 0))
vovu.slab.AddAtom(1, light, Vec3(1.5, 1.5, 0))
vovu.slab.SetStructure("4*(0,1)")
print("beams", vovu.rl.GetN())

for e = 7000, 7090, 10 do
  vovu.light.SetEnergy(e)
  for a = 0, 3 do
    vovu.light.SetThetaPhi(150 + 4 * a, 5 * a)
    vovu.queue.Add()
  end
end
local jobs = vovu.queue.GetN()

local function show(what)
  for j = 0, jobs - 1 do
    vovu.queue.Activate(j)
    local line = {what, j}
    for b = 0, vovu.rl.GetN() - 1 do
      line[#line + 1] = string.format("%a %a", vovu.GetReflectedIntensity(b),
                                      vovu.GetTransmittedIntensity(b))
    end
    for k = 0, 7 do line[#line + 1] = string.format("%a", vovu.queue.GetField(j, k)) end
    print(table.concat(line, " "))
  end
end

vovu.queue.Run()
vovu.queue.CalcFields()
show("first")
-- The field values of the last job now reach the atoms of every job.
vovu.queue.SetQuiet(true)
vovu.queue.Run()
show("again")
