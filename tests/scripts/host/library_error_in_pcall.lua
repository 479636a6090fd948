-- A library error ends the run even inside pcall, wherever it arises: in a
-- setter, or deep in a calculation started from a protected call.
print("before")
local ok = pcall(vovu.light.SetPolarization, "x")
print("not reached", ok)
