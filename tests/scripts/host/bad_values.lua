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
})
vovu.PrintStatus()
