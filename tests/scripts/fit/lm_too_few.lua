-- Fewer residuals than variables, or no variables: a message on standard
-- error, the report with the start values, no call of the error function.
vovu.fit.AddVariable(1.5, 0, 0, 0)
vovu.fit.AddVariable(-2, 0, 0, 0)
vovu.fit.SetErrorFunction(function(p) print("called") return {0} end)
vovu.fit.LM(10, 1)
vovu.fit.Clear()
vovu.fit.LM(10, 3)
