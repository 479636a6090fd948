-- Activate brings a job's results and light into the state: the getters and
-- a following vovu.Scatter use them.  Jobs are snapshots of the light.
dofile("common_film.lua.in")
vovu.light.SetThetaPhi(165, 10)
vovu.queue.Add()
vovu.queue.Add()
vovu.light.SetThetaPhi(120, 0) -- later changes do not reach the jobs
vovu.queue.Run()
vovu.queue.Activate(1)
-- the job's light: k = k0 (sin theta cos phi, sin theta sin phi, cos theta)
-- at theta 165, phi 10 (the film's 8000 eV), not the later 120, 0
local k, t, p = vovu.light.GetKVector(), math.rad(165), math.rad(10)
local k0 = 2 * math.pi / (12398.326 / 8000)
print("light of the job", math.abs(k.x - k0 * math.sin(t) * math.cos(p)) < 1e-12,
      math.abs(k.y - k0 * math.sin(t) * math.sin(p)) < 1e-12, math.abs(k.z - k0 * math.cos(t)) < 1e-12)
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
