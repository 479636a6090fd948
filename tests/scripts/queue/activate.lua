-- Activate brings a job's results and light into the state: the getters and
-- a following vovu.Scatter use them.  Jobs are snapshots of the light.
dofile("common_film.lua.in")
dofile("light_check.lua.in")
vovu.light.SetThetaPhi(165, 10)
vovu.queue.Add()
vovu.queue.Add()
vovu.light.SetThetaPhi(120, 0) -- later changes do not reach the jobs
vovu.queue.Run()
vovu.queue.Activate(1)
-- the job's light: theta 165, phi 10 at the film's 8000 eV, not the later 120, 0
print("light of the job", isLight(8000, 165, 10))
local r = vovu.GetReflectedIntensity(0)
vovu.queue.Activate(0)
print(vovu.GetReflectedIntensity(0) == r) -- two identical jobs
vovu.Scatter()
print(vovu.GetReflectedIntensity(0) == r)
-- Changing the film after Add changes the results of the next run.
vovu.slab.SetStructure("0,0")
vovu.queue.Run()
vovu.queue.Activate(0)
print(vovu.GetReflectedIntensity(0) ~= r)
for _, bad in ipairs({-1, 2}) do
  print(pcall(function() vovu.queue.Activate(bad) end))
end
