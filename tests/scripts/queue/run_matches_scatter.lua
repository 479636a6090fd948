-- Every job of a run gives exactly what vovu.Scatter gives for the same light
-- set by hand; the run leaves the global results, light and stack alone.
dofile("common_film.lua.in")
local settings = {{170, 0, "S"}, {160, 30, "P"}, {10, 0, "L"}}
for _, s in ipairs(settings) do
  vovu.light.SetThetaPhi(s[1], s[2])
  vovu.light.SetPolarization(s[3])
  vovu.queue.Add()
end
print(vovu.queue.GetN())
print(pcall(vovu.GetReflectedIntensity, 0)) -- nothing computed yet
vovu.light.SetThetaPhi(150, 0)
vovu.Scatter()
local r, t, k = vovu.GetReflectedIntensity(0), vovu.GetTransmittedIntensity(0), vovu.light.GetKVector()
vovu.queue.Run()
print(vovu.GetReflectedIntensity(0) == r, vovu.GetTransmittedIntensity(0) == t,
      tostring(vovu.light.GetKVector()) == tostring(k))
local fromQueue = {}
for i = 0, 2 do
  vovu.queue.Activate(i)
  fromQueue[i] = {vovu.GetReflectedIntensity(0), vovu.GetTransmittedIntensity(0), GetAbsorbance()}
end
for i, s in ipairs(settings) do
  vovu.light.SetThetaPhi(s[1], s[2])
  vovu.light.SetPolarization(s[3])
  vovu.Scatter()
  local q = fromQueue[i - 1]
  print(i - 1, q[1] == vovu.GetReflectedIntensity(0), q[2] == vovu.GetTransmittedIntensity(0),
        q[3] == GetAbsorbance(), q[3] > 0 and q[3] < 1)
end
vovu.queue.Clear()
print(vovu.queue.GetN())
vovu.queue.Run() -- an empty queue does nothing visible
