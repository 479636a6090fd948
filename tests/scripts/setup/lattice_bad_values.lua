-- vovu.rl: NaN, infinities, impossible cells and beam sets beyond the limit
-- are refused at the call and change nothing.
dofile("../bad_values.lua.in")
local rl = vovu.rl
rl.SetRadius(7)
local n = rl.GetN()

check_cases({
  {"Set(Vec2(nan, 0), Vec2(0, 1), 1)", function() rl.Set(Vec2(nan, 0), Vec2(0, 1), 1) end},
  {"Set(Vec2(1, 0), Vec2(0, inf), 1)", function() rl.Set(Vec2(1, 0), Vec2(0, inf), 1) end},
  {"Set(Vec2(1e200, 0), Vec2(0, 1e200), 1)", function() rl.Set(Vec2(1e200, 0), Vec2(0, 1e200), 1) end},
  {"Set(Vec2(1e200, 0), Vec2(1e-200, 1), 1)", function() rl.Set(Vec2(1e200, 0), Vec2(1e-200, 1), 1) end},
  {"Set(..., 0)", function() rl.Set(Vec2(1, 0), Vec2(0, 1), 0) end},
  {"Set(..., -2)", function() rl.Set(Vec2(1, 0), Vec2(0, 1), -2) end},
  {"Set(..., nan)", function() rl.Set(Vec2(1, 0), Vec2(0, 1), nan) end},
  {"Set(..., inf)", function() rl.Set(Vec2(1, 0), Vec2(0, 1), inf) end},
  {"AddReciprocalLatticeVector(nan, 0)", function() rl.AddReciprocalLatticeVector(nan, 0) end},
  {"AddReciprocalLatticeVector(0, inf)", function() rl.AddReciprocalLatticeVector(0, inf) end},
  {"AddReciprocalLatticeVector(-3e9, 0)", function() rl.AddReciprocalLatticeVector(-3e9, 0) end},
  {"SetReciprocalLatticeVector(0, nan)", function() rl.SetReciprocalLatticeVector(0, nan) end},
  {"SetRadius(nan)", function() rl.SetRadius(nan) end},
  {"SetRadius(-inf)", function() rl.SetRadius(-inf) end},
  {"SetRadius(3000)", function() rl.SetRadius(3000) end},
  {"SetRadius(1e6)", function() rl.SetRadius(1e6) end},
  {"SetRadius(-1e308)", function() rl.SetRadius(-1e308) end},
  {"g(nan)", function() rl.g(nan) end},
  {"g(inf)", function() rl.g(inf) end},
})
print(rl.GetN() == n, rl.b3().z == 2 * math.pi)

-- A large beam set is quick to build (the sort is O(N log N)); the beam set
-- grows to its limit and no further.
rl.SetRadius(800)
print(rl.GetN())
rl.SetRadius(1585)
local count = rl.GetN()
local ok, message
repeat
  ok, message = pcall(function() rl.AddReciprocalLatticeVector(1, 0) end)
until not ok
print(count < 200000, rl.GetN(), (message:gsub("^[^:]*:%d+: ", "")))
