-- Lattice, reciprocal vectors and beam sets.  The numbers printed follow
-- from Ai . Bj = 2 pi delta_ij: the unit cell at the start has B1, B2, B3 of
-- length 2 pi; the 2 x 1 cell with A3z = 5 has pi, 2 pi and 2 pi / 5; the
-- 120-degree cell of the status report B1 = 2 pi (1, -1/sqrt 3) and B2 =
-- 2 pi (0, 2/sqrt 3).  The beams within a radius are counted by the script
-- itself for the oblique lattice.
local function beams()
  local list = {}
  for n = 0, vovu.rl.GetN() - 1 do list[#list + 1] = tostring(vovu.rl.g(n)) end
  print(vovu.rl.GetN() .. ": " .. table.concat(list, " "))
end
beams()
vovu.rl.SetRadius(6.3)
beams()
vovu.rl.SetRadius(0)
beams()
vovu.rl.SetReciprocalLatticeVector(0, 0)
beams()
vovu.rl.SetReciprocalLatticeVector(1.9, -1)
beams()
vovu.rl.AddReciprocalLatticeVector(1, 0)
vovu.rl.AddReciprocalLatticeVector(1, 0)
beams()

vovu.rl.Set(Vec2(2, 0), Vec2(0, 1), 5)
print(vovu.rl.b1(), vovu.rl.b2(), vovu.rl.b3())
beams()
vovu.rl.SetRadius(3.2)
beams()

-- 120 degrees between the reciprocal vectors
vovu.rl.Set(Vec2(1, 0), Vec2(0.5, 0.8660254), 1)
vovu.rl.SetRadius(7.3)
vovu.PrintStatus()

-- A very oblique lattice: rows far out hold beams well beyond the columns
-- near the centre.  Every beam inside the radius is found, once.
vovu.rl.Set(Vec2(1, 0), Vec2(3.4, 0.2), 1)
local radius = 150
vovu.rl.SetRadius(radius)
local b1, b2 = vovu.rl.b1(), vovu.rl.b2()
local count = 0
for h = -30, 30 do
  for k = -100, 100 do
    local x, y = h * b1.x + k * b2.x, h * b1.y + k * b2.y
    if x * x + y * y <= radius * radius then count = count + 1 end
  end
end
local seen, inside = {}, true
for n = 0, vovu.rl.GetN() - 1 do
  local g = vovu.rl.g(n)
  seen[tostring(g)] = true
  inside = inside and g.x * g.x + g.y * g.y <= radius * radius
end
local distinct = 0
for _ in pairs(seen) do distinct = distinct + 1 end
print(vovu.rl.GetN() == count, distinct == count, inside, count > 100)

print(pcall(function() vovu.rl.g(-1) end))
print(pcall(function() vovu.rl.g(vovu.rl.GetN()) end))
print(pcall(function() vovu.rl.Set(Vec2(1, 0), Vec2(2, 0), 1) end))
print(pcall(function() vovu.rl.Set(Vec2(0, 0), Vec2(0, 1), 1) end))
print(pcall(function() vovu.rl.Set(Vec3(1, 0, 0), Vec2(0, 1), 1) end))
print(pcall(function() vovu.rl.SetRadius(math.huge) end))
print(pcall(function() vovu.rl.SetRadius(0 / 0) end))
print(vovu.rl.GetN())
