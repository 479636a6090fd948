-- A fit started before SetErrorFunction calls nil.
vovu.fit.AddVariable(1, 0.5, 0, 2)
vovu.fit.Iterate(1)
