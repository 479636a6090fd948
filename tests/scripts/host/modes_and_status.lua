-- Mode setters accept only constants of their own table; PrintStatus reports.
vovu.SetMultipleScattering(NUM.DOUBLE)          -- wrong table: ignored
vovu.SetMultipleScattering({type = "MS", value = 4})
vovu.SetMatrixAccuracy(M.DIAGONAL)
vovu.SetNumericAccuracy(NUM.FLOAT)
vovu.SetVolumeCorrection(0)
print(pcall(function() vovu.SetMultipleScattering(3) end))
print(pcall(function() vovu.SetMultipleScattering({type = "MS", value = "x"}) end))
SetLMAX(3.9)
print(GetLayerIndex())
vovu.PrintStatus()
