-- An element file <symbol>.ff in the working directory supplies the f1, f2
-- points; with it even elements without built-in points can be used.  Iron
-- has no file here: its built-in points are used.
local es = vovu.atom.NewAtom("Es")
local fe = vovu.atom.NewAtom("Fe", 1)
print(type(es), type(fe))

-- Es.ff holds (1000, 90, 5) and (2000, 95, 3); with f0 = 0 and Z = 99 the
-- factor at 1500 eV is (92.5 - 99) - 4i.
vovu.light.SetEnergy(1500)
vovu.light.SetThetaPhi(10, 0)
local direction = Vec3(0.3, 0.2, 0.9)
local a = vovu.ScatterAtom(es, direction)
local b = vovu.ScatterAtom(vovu.atom.NewScatteringFactorAtom(-6.5, 4), direction)
print(a > 0, math.abs(a - b) <= 1e-9 * a)

-- The element atom reads the same file, quietly, and takes its f1, f2 as
-- the forward factor, 92.5 - 4i at 1500 eV; f0 is 0 for Z = 99, so its
-- factor is the same at every momentum transfer.
local esq = vovu.atom.NewElementAtom("Es")
local forward = vovu.atom.NewScatteringFactorAtom(92.5, 4)
for _, d in ipairs({direction, Vec3(-0.3, 0.1, -0.9)}) do
    local c = vovu.ScatterAtom(esq, d)
    local e = vovu.ScatterAtom(forward, d)
    print(math.abs(c - e) <= 1e-9 * e)
end
