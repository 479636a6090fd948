-- An error raised by the error function during the fit ends the program;
-- no report is printed.
vovu.fit.AddVariable(1, 0, 0, 0)
local calls = 0
vovu.fit.SetErrorFunction(function(p)
  calls = calls + 1
  if calls == 3 then error("model failed at call " .. calls) end
  return {p[0] - 2, p[0] + 2}
end)
vovu.fit.LM(10, 2)
print("not reached")
