-- vovu.queue: NaN and infinite job and entry indices are out of range.
dofile("../bad_values.lua.in")
dofile("common_film.lua.in")
vovu.queue.Add()
vovu.queue.CalcFields()

check_cases({
  {"Activate(nan)", function() vovu.queue.Activate(nan) end},
  {"Activate(inf)", function() vovu.queue.Activate(inf) end},
  {"GetField(nan, 0)", function() vovu.queue.GetField(nan, 0) end},
  {"GetField(0, nan)", function() vovu.queue.GetField(0, nan) end},
  {"GetField(0, inf)", function() vovu.queue.GetField(0, inf) end},
  {"GetField(0, -inf)", function() vovu.queue.GetField(0, -inf) end},
})
-- Entries the job does not hold are 1; entry 0 holds the front field.
print(vovu.queue.GetField(0, 5), vovu.queue.GetField(0, 0) == 1)
