-- The error function may not add or remove variables while the simplex
-- search runs: that ends the program as an error of the error function.
vovu.fit.AddVariable(1, 0.5, 0, 2)
vovu.fit.SetErrorFunction(function(p)
  print("evaluating", p[0])
  vovu.fit.Clear()
  return p[0]
end)
vovu.fit.Iterate(1)
