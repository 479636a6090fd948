-- Every array argument checks its length (#t, without metamethods) before
-- it reads or reserves anything: a table whose border is 2^59 though it
-- holds 60 numbers gets a message, not an exception of the program.
dofile("../bad_values.lua.in")
local big = huge_border()
print("#big", #big)
local path = os.tmpname()
check_cases({
  {"WriteTable column", function() vovu.io.WriteTable(path, "", big) end},
  {"WriteTable names", function() vovu.io.WriteTable(path, big, {1}) end},
  {"Residuals model", function() vovu.fit.Residuals(big, {y = {1}}) end},
  {"Residuals data.y", function() vovu.fit.Residuals({1}, {y = big}) end},
  {"Residuals data.sigma", function() vovu.fit.Residuals({1}, {y = {1}, sigma = big}) end},
  {"scan.QzToTheta", function() vovu.scan.QzToTheta(big) end},
  {"scan.Reflectivity", function() vovu.scan.Reflectivity(big) end},
  {"scan.Energies", function() vovu.scan.Energies(big) end},
})
os.remove(path)
-- A __len metamethod does not count: the raw length is read.
local short = setmetatable({0.5, 0.25}, {__len = function() return 2 ^ 62 end})
vovu.io.WriteTable(path, "", short)
local f = assert(io.open(path))
io.write(f:read("a"))
f:close()
os.remove(path)
