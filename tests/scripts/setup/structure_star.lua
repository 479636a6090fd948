-- A count whose "*" is not followed by "(" is an error on every road that
-- evaluates a structure text: "12*0" once built an empty film (reflection 0,
-- transmission 1) and "2*3(0)" repeated 23 times.
vovu.slab.AddSlabs(2, 2.0)
vovu.slab.AddAtom(0, vovu.atom.NewScatteringFactorAtom(20, 2), Vec3(0, 0, 0))
vovu.slab.AddAtom(1, vovu.atom.NewScatteringFactorAtom(8, 1), Vec3(0, 0, 0))
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 2)
vovu.rl.SetRadius(0.1)
vovu.light.SetEnergy(8000)
vovu.light.SetThetaPhi(170, 0)
vovu.queue.Add()

local function try(name, f, ...)
    io.stdout:flush()
    local ok, message = pcall(f, ...)
    io.stdout:flush()
    print(name, ok, message)
end

local roads = {
    {"Scatter", vovu.Scatter},
    {"ExpandStructure", ExpandStructure},
    {"GetLayeredField", GetLayeredField},
    {"queue.Run", vovu.queue.Run},
    {"queue.CalcFields", vovu.queue.CalcFields},
    {"scan.Reflectivity", vovu.scan.Reflectivity, {0.1}},
    {"scan.Energies", vovu.scan.Energies, {8000}},
}

-- The film string.
for _, text in ipairs({"12*0", "3*A", "2*3(0)", "1,4*"}) do
    vovu.slab.SetStructure(text)
    print("film " .. text)
    for _, road in ipairs(roads) do
        try(road[1], road[2], road[3])
    end
end

-- Texts of named layers: a crystal, a homogeneous layer, an interface.
local named = {
    function() vovu.slab.CreateCrystal("C", "1,12*0") end,
    function() vovu.slab.CreateHom("C", "2*1") end,
    function() vovu.slab.CreateInterface("C", "0", "5*1", 4, 3, 1) end,
}
vovu.slab.SetStructure("0,C")
for i, create in ipairs(named) do
    create()
    print("named layer " .. i)
    try("Scatter", vovu.Scatter)
    try("scan.Reflectivity", vovu.scan.Reflectivity, {0.1})
end

-- Blanks (and other skipped characters) may stand between "*" and "(".
vovu.slab.SetStructure("2 * (0), 3*.(1)")
ExpandStructure()
