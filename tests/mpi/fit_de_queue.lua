-- A differential-evolution fit whose error function runs the queue: the
-- spacing and the scattering strength of a film (its atoms' factor comes
-- from a script function, so the jobs call back into the interpreter on
-- every rank's threads) are found again from a scan calculated at other
-- values, then polished by LM.  Every rank draws the same random numbers
-- from the same seed and gets every job's results, so each rank walks the
-- same generations and ends at the same result as the run alone, bit for
-- bit (the result is printed in hexadecimal).
local ranks = tonumber(os.getenv("TESSARIN_TEST_RANKS") or "1")
if vovu.mpi.Size() ~= ranks then error("expected " .. ranks .. " ranks") end
dofile("film_queue.lua.in")
vovu.SetThreads(2)
film(1.45, 24)
local measured = scan()
vovu.fit.AddVariable(1.3, 0.01, 1.2, 1.7, "d")
vovu.fit.AddVariable(15, 0.5, 5, 40, "f1")
local calls = 0
vovu.fit.SetErrorFunction(function(p)
  calls = calls + 1
  film(p.d, p.f1)
  local r = scan()
  for i = 1, #r do r[i] = (r[i] - measured[i]) / measured[i] end
  return r
end)
local fit = vovu.fit.DE({seed = 7, population = 10, generations = 12, itmax = 20, quiet = true})
print("error function calls", calls, fit.evaluations, fit.generations, fit.reason,
      fit.polished, fit.polish_reason)
print(string.format("d %a f1 %a chi2 %a", fit.values.d, fit.values.f1, fit.chi2))
