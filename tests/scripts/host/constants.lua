-- The constant tables are read-only and name their own type.
print(MS.KINEMATIC.value, MS.NONE.value, MS.LAYER.value, MS.INTERATOMIC.value, MS.LAYER.type)
print(NUM.FLOAT.value, NUM.DOUBLE.value, NUM.LONGDOUBLE.value, NUM.VOVU.value, NUM.VOVU.type)
print(M.DIAGONAL.value, M.FULL.value, M.BLAS.value, M.BLAS.type)
print(MS.UNKNOWN, NUM.TWO, getmetatable(MS), getmetatable(M))
for _, t in ipairs({MS, NUM, M}) do
  local ok, err = pcall(function() t.LAYER = 1 end)
  print(ok, err:match("Attempt to modify read%-only table") ~= nil)
end
print(pcall(setmetatable, MS, {}))
-- vovu and its sub-tables exist; functions are added by each subsystem.
for _, name in ipairs({"light", "atom", "slab", "rl", "queue", "fit", "scan", "io"}) do
  assert(type(vovu[name]) == "table", name)
end
