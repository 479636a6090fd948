-- A fit started from inside the error function of a running fit is refused
-- with a script error (it would call the same error function again, without
-- end); caught with pcall inside the error function, the outer fit goes on.
-- The LM residuals {p - 2, p + 1} have their least squares at p = 0.5 with
-- chi2 4.5 and the error sqrt((J^T J)^-1 chi2 / (n - m)) = sqrt(4.5 / 2) =
-- 1.5; from the start p = 1, chi2 is 1 + 4 = 5 (LM keeps the start value, so
-- both LM fits start there).  The evaluation counts follow the rounding of
-- the CPU's linear-algebra kernels: ranges in the expected output.
vovu.fit.AddVariable(1, 0.5, -10, 10)
local function run(outer, inner)
  local reported = false
  vovu.fit.SetErrorFunction(function(p)
    if not reported then
      reported = true
      local ok, message = pcall(inner)
      print(outer .. " inside: " .. tostring(ok) .. " " .. tostring(message):gsub("^[^:]*:%d+: ", ""))
    end
    if outer == "LM" then return {p[0] - 2, p[0] + 1} end
    return (p[0] - 2) ^ 2
  end)
  if outer == "LM" then vovu.fit.LM(5, 2) else vovu.fit.Iterate(3) end
end
run("LM", function() vovu.fit.LM(5, 2) end)
run("LM", function() vovu.fit.Iterate(3) end)
run("Iterate", function() vovu.fit.LM(5, 2) end)
-- After the fits, both start again (Iterate returns its result table).
print(select("#", pcall(vovu.fit.Iterate, 1)), (pcall(vovu.fit.Iterate, 1)))
