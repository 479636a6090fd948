-- Structure strings are bounded: embedded NUL, length, nesting depth,
-- repetition count and expanded length are refused with a message before
-- anything is allocated for them.
vovu.slab.AddSlabs(2, 1.0)

local function try(f, ...)
    local ok, message = pcall(f, ...)
    print(ok, message)
end

-- Refused at the call (the string is kept as it was).
vovu.slab.SetStructure("1")
try(vovu.slab.SetStructure, "0\0001")
try(vovu.slab.CreateCrystal, "C", "\0")
try(vovu.slab.CreateHom, "H", "0,1\000")
try(vovu.slab.CreateInterface, "I", "0", "1\0000", 1, 2, 0.5)
try(vovu.slab.CreateInterface, "I", "0\0", "1", 1, 2, 0.5)
try(vovu.slab.SetStructure, string.rep("0", 16777217))
ExpandStructure()

-- Refused when the text is evaluated: each message, then the script error.
local texts = {
    string.rep("(", 30000) .. "0",
    string.rep("(", 201) .. "0",
    "2000000000*(0)",
    "1000*(1000*(1000*(0)))",
    "1000001*(0)",
    "500000*(0,1),1",
    "99999999999*(0)",
}
for _, text in ipairs(texts) do
    vovu.slab.SetStructure(text)
    io.stdout:flush()
    try(ExpandStructure)
    io.stdout:flush()
    try(GetLayeredField)
end

-- Just inside the limits.
vovu.slab.SetStructure(string.rep("(", 200) .. "1")
ExpandStructure()
vovu.slab.SetStructure("500000*(0,1)")
local ok = pcall(GetLayeredField)
print(ok)
