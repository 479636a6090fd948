-- Errors of vovu.data.Read: bad arguments and options, and bad files, each
-- with its message.  File errors name the file and the line.
local cases = {
  function() vovu.data.Read() end,
  function() vovu.data.Read({}) end,
  function() vovu.data.Read("reflectivity.dat", 5) end,
  function() vovu.data.Read("reflectivity.dat", {colums = {}}) end,
  function() vovu.data.Read("reflectivity.dat", {[1] = "qz"}) end,
  function() vovu.data.Read("reflectivity.dat", {columns = 3}) end,
  function() vovu.data.Read("reflectivity.dat", {columns = {x = 1, z = 2}}) end,
  function() vovu.data.Read("reflectivity.dat", {columns = {x = 0}}) end,
  function() vovu.data.Read("reflectivity.dat", {columns = {y = 1.5}}) end,
  function() vovu.data.Read("reflectivity.dat", {columns = {y = 101}}) end,
  function() vovu.data.Read("reflectivity.dat", {columns = {sigma = -1}}) end,
  function() vovu.data.Read("reflectivity.dat", {columns = {resolution = true}}) end,
  function() vovu.data.Read("reflectivity.dat", {x = "q"}) end,
  function() vovu.data.Read("reflectivity.dat", {x = 2}) end,
  function() vovu.data.Read("reflectivity.dat", {x = "theta", energy = 0}) end,
  function() vovu.data.Read("reflectivity.dat", {x = "theta", energy = "x"}) end,
  function() vovu.data.Read("reflectivity.dat", {x = "theta", energy = 0 / 0}) end,
  function() vovu.data.Read("reflectivity.dat", {x = "theta", energy = 2e7}) end,
  function() vovu.data.Read("reflectivity.dat", {columns = {x = 1, y = 5}}) end,
  -- files
  function() vovu.data.Read("missing.dat") end,
  function() vovu.data.Read(".") end,
  function() vovu.data.Read("bad_line.dat") end,
  function() vovu.data.Read("energy.dat", {x = "theta", columns = {x = 2, y = 4}}) end,
  -- nested option tables: every key is checked as at the top level
  function() vovu.data.Read("reflectivity.dat", {columns = {[2] = 1}}) end,
  function() vovu.data.Read("reflectivity.dat", {columns = {x = 1, Y = 2}}) end,
}
for _, f in ipairs(cases) do
  print(pcall(f))
end

-- Bad lines, each in a file of its own.
local contents = {
  "q R\n1 2\n3 x\n",
  "1 2\n3 nan\n",
  "1 2 0.1\n3 4 0\n",
  "1 2 0.1 -1\n",
  "1,2,,3\n",
  "1 2 3 4 5\n",
  "q R\n# nothing measured\n",
  "1 2\n3 4 5\n",
  -- decimal commas, as a spreadsheet in another language writes them
  "0,0100\t9,50e-01\n",
  "q;R\n0,0100;9,50e-01\n",
}
local path = os.tmpname()
for _, text in ipairs(contents) do
  local f = assert(io.open(path, "w"))
  f:write(text)
  f:close()
  local ok, message = pcall(vovu.data.Read, path)
  print(ok, (message:gsub(path, "<file>", 1)))
end
os.remove(path)
