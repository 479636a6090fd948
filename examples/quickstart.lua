-- Quick start: the calculation state and a few vectors.
-- Run with: scripts/run examples/quickstart.lua

vovu.PrintStatus()

local a = Vec3(1, 2.5, -3)
local b = Vec3(0.5, 0.5, 0.5)
print("a     = " .. tostring(a))
print("a + b = " .. tostring(a + b))
print("a - b = " .. tostring(a - b))
print("MS.LAYER = " .. MS.LAYER.value)
