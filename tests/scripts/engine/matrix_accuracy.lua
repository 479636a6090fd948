-- Every matrix accuracy gives the same intensities (the kernels differ only
-- in rounding and in the 1e-10 zero test of the hand-written LU): one beam
-- (closed form), two beams (hand-written loops) and 13 beams (library), in
-- the modes with full products (M.DIAGONAL only in LAYER: in NONE it keeps
-- first-order products); a hand-made table with -1 selects the earlier
-- pairing, one with another value acts as M.FULL.
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.light.SetEnergy(8000)
local fe = vovu.atom.NewScatteringFactorAtom(26, 3.5)
local o = vovu.atom.NewScatteringFactorAtom(8, 0.1)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddSlabs(1, 2)
vovu.slab.AddAtom(0, fe, Vec3(0, 0, 0))
vovu.slab.AddAtom(1, o, Vec3(1.5, 1.5, 0))
vovu.slab.CreateHom("BUFFER", "10*(1)")
vovu.slab.SetStructure("BUFFER,20*(0,1)")

local accuracies = {M.FULL, M.BLAS, M.DIAGONAL, {type = "M", value = -1},
                    {type = "M", value = 7}}
local function Intensities()
  local r = {}
  for b = 0, vovu.rl.GetN() - 1 do
    r[#r + 1] = vovu.GetReflectedIntensity(b)
  end
  return r
end

for _, beams in ipairs({"one", "two", "radius"}) do
  if beams == "two" then vovu.rl.AddReciprocalLatticeVector(1, 0) end
  if beams == "radius" then vovu.rl.SetRadius(4.2) end
  for _, mode in ipairs({MS.NONE, MS.LAYER}) do
    vovu.SetMultipleScattering(mode)
    vovu.light.SetThetaPhi(75, 10)
    local first, worst = nil, 0
    for _, accuracy in ipairs(accuracies) do
      if mode == MS.NONE and accuracy == M.DIAGONAL then accuracy = M.FULL end
      vovu.SetMatrixAccuracy(accuracy)
      vovu.Scatter()
      local r = Intensities()
      first = first or r
      local largest = 0
      for b = 1, #r do largest = math.max(largest, first[b]) end
      for b = 1, #r do worst = math.max(worst, math.abs(r[b] - first[b]) / largest) end
    end
    print(vovu.rl.GetN(), mode.value, worst < 1e-9)
  end
end
