-- OCTable(path, n) reads n values per energy; t:Get(E) interpolates them.
-- optical.dat has rows at 100, 200 and 300 eV: 150 and 250 eV lie halfway
-- between two rows (the means printed), 175 eV three quarters of the way
-- from 100 to 200 eV; outside the rows every value is 0.
local t = OCTable("optical.dat", 3)
print(t:Get(150))
print(t:Get(100))
print(t:Get(300))
print(t:Get(250))
print(t:Get(99), t:Get(301))
print(select("#", t:Get(50)))
print(t.Get(t, "200"))

-- Fewer columns than the file holds: the rest of each line is ignored.
local two = OCTable("optical.dat", 2)
print(two:Get(175))
local none = OCTable("optical.dat", 0)
print(select("#", none:Get(150)))

local function try(f, ...)
    local ok, message = pcall(f, ...)
    print(ok, message)
end
try(function() return OCTable("missing.dat", 2) end)
try(function() return OCTable("optical.dat", 4) end) -- a line lacks a value
try(function() return OCTable("optical.dat") end)
try(function() return OCTable({}, 2) end)
try(function() return OCTable("optical.dat", 21) end)
try(function() return OCTable("optical.dat", -1) end)
try(function() return t.Foo end)
try(function() return t[1] end)
try(function() t.Get = 5 end)
try(function() return t.Get({}, 100) end)
try(function() return t:Get("high") end)
print(select("#", OCTable("optical.dat", 3.9):Get(150)))
