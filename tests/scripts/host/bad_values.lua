-- Global settings: NaN and infinities are refused as script errors (a
-- finite LMAX outside 0 to 7 still ends the program, see lmax_*.lua).
dofile("../bad_values.lua.in")
check_cases({
  {"SetLMAX(nan)", function() SetLMAX(nan) end},
  {"SetLMAX(inf)", function() SetLMAX(inf) end},
  {"SetLMAX(-inf)", function() SetLMAX(-inf) end},
  {"SetVolumeCorrection(nan)", function() vovu.SetVolumeCorrection(nan) end},
  {"SetVolumeCorrection(inf)", function() vovu.SetVolumeCorrection(inf) end},
  {"SetLMAX(3.9)", function() SetLMAX(3.9) end},
  {"SetThreads(nan)", function() vovu.SetThreads(nan) end},
  {"SetThreads(inf)", function() vovu.SetThreads(inf) end},
  {"SetThreads(-1)", function() vovu.SetThreads(-1) end},
  {"SetThreads(257)", function() vovu.SetThreads(257) end},
  {"SetThreads('x')", function() vovu.SetThreads('x') end},
  {"SetThreads(2.9)", function() vovu.SetThreads(2.9) end},
})
print("threads after the refusals", vovu.GetThreads())
vovu.PrintStatus()
