-- vovu.queue.SetQuiet(true) silences the progress lines of Run and changes
-- nothing else; SetQuiet(false) brings them back.  Only booleans are taken.
dofile("common_film.lua.in")
for _, theta in ipairs({170, 160}) do
  vovu.light.SetThetaPhi(theta, 0)
  vovu.queue.Add()
end
local function results()
  local r = {}
  for i = 0, 1 do
    vovu.queue.Activate(i)
    r[#r + 1] = vovu.GetReflectedIntensity(0)
  end
  return r
end
print("loud")
vovu.queue.Run()
local loud = results()
vovu.queue.SetQuiet(true)
print("quiet")
vovu.queue.Run()
local quiet = results()
print(loud[1] == quiet[1], loud[2] == quiet[2], loud[1] ~= loud[2])
vovu.queue.SetQuiet(false)
print("loud again")
vovu.queue.Run()
for _, value in ipairs({1, 0, "true"}) do
  print(pcall(function() vovu.queue.SetQuiet(value) end))
end
print(pcall(function() vovu.queue.SetQuiet(nil) end))
print(pcall(function() vovu.queue.SetQuiet() end))
