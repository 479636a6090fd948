-- Script misuse of vovu.atom raises catchable errors and changes nothing.
local function try(f, ...)
    local ok, message = pcall(f, ...)
    print(ok, message)
end
local atom = vovu.atom

try(function() atom.NewScatteringFactorAtom("x", 1) end)
try(function() atom.NewFormFactorAtom(1) end)
try(function() atom.NewMagneticAtom(5, 1, 0.5, 0.2, 90) end)
try(function() atom.NewScatteringFactorFileAtom({}) end)
try(function() atom.NewMagneticFileAtom(0, 0, "charge.dat", "magnetic.dat") end)
try(function() atom.NewAtom() end)

-- Function-backed constructors need one value per function.
try(function() atom.NewScatteringFactorFunctionAtom() end)
try(function() atom.NewTetragonalFunctionAtom(function() end) end)
try(function() atom.NewMagneticFunctionAtom(0, 0, function() end) end)
-- Numbers are read after the functions.
try(function() atom.NewMagneticFunctionAtom("up", 0, print, print) end)

-- The magnetic setters take magnetic atoms only.
local scalar = atom.NewScatteringFactorAtom(10, 2)
local fileMagnetic = atom.NewMagneticFileAtom(90, 0, "charge.dat", "magnetic.dat", 1)
local magnetic = atom.NewMagneticAtom(5, 1, 0.5, 0.2, 90, 0)
try(function() atom.SetMagneticAngle(3, 10, 20) end)
try(function() atom.SetMagneticScatteringFactor("atom", 1, 2) end)
try(function() atom.SetMagneticAngle(scalar, 10, 20) end)
try(function() atom.SetMagneticScatteringFactor(fileMagnetic, 1, 2) end)
try(function() atom.SetMagneticAngle(magnetic, 10) end)
try(function() atom.SetMagneticScatteringFactor(magnetic, 1, "two") end)

-- The element atom takes a symbol.
try(function() atom.NewElementAtom() end)
try(function() atom.NewElementAtom({}) end)
