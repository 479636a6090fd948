-- The error function must return exactly n residuals.  A wrong count is a
-- script error of vovu.fit.LM, raised from inside the fit: no report.
vovu.fit.AddVariable(1, 0, 0, 0)
vovu.fit.SetErrorFunction(function(p) return {p[0], p[0], p[0], p[0]} end)
print(pcall(vovu.fit.LM, 10, 3))
print(pcall(vovu.fit.LM, 10, 5))
-- not a table
vovu.fit.SetErrorFunction(function(p) return 1 end)
print(pcall(vovu.fit.LM, 10, 1))

-- The fit works again after those errors: {p - 1, p - 3} from p = 1 (chi2
-- 0 + 4 = 4) ends at p = 2 with chi2 2 and the error sqrt((J^T J)^-1 chi2 /
-- (n - m)) = sqrt(2 / 2) = 1.  The evaluation counts follow the rounding of
-- the CPU's linear-algebra kernels: a range in the expected output.
vovu.fit.SetErrorFunction(function(p) return {p[0] - 1, p[0] - 3} end)
vovu.fit.LM(10, 2)

-- Uncaught, n + 1 values for n = 2.
vovu.fit.SetErrorFunction(function(p) return {1, 2, 3} end)
vovu.fit.LM(10, 2)
