-- Errors of vovu.data.Read for the instrument formats: options with bad
-- values, options that do not apply to the file's format, choices the file
-- cannot meet, and malformed files, each with its message.
local cases = {
  -- option values
  function() vovu.data.Read("ta_film.xrdml", {format = "csv"}) end,
  function() vovu.data.Read("ta_film.xrdml", {format = 1}) end,
  function() vovu.data.Read("reflectivity.dat", {x_unit = "deg"}) end,
  function() vovu.data.Read("ta_film.xrdml", {scan = 0}) end,
  function() vovu.data.Read("ta_film.xrdml", {scan = 1.5}) end,
  function() vovu.data.Read("ta_film.xrdml", {scan = "1"}) end,
  function() vovu.data.Read("ta_film.xrdml", {range = {0.05, 0.01}}) end,
  function() vovu.data.Read("ta_film.xrdml", {range = {0.01}}) end,
  function() vovu.data.Read("ta_film.xrdml", {range = {0.01, 1 / 0}}) end,
  function() vovu.data.Read("ta_film.xrdml", {exclude = 3}) end,
  function() vovu.data.Read("ta_film.xrdml", {exclude = {{0.01, 0.02}, {1}}}) end,
  function() vovu.data.Read("ta_film.xrdml", {wavelength = 0}) end,
  function() vovu.data.Read("ta_film.xrdml", {energy = 8048, wavelength = 1.54}) end,
  function() vovu.data.Read("ta_film.xrdml", {time = -1}) end,
  function() vovu.data.Read("ta_film.xrdml", {time = "count_time"}) end,
  function() vovu.data.Read("ta_film.xrdml", {sigma = "gauss"}) end,
  function() vovu.data.Read("ta_film.spec", {scan = 12, sigma = 3}) end,
  function() vovu.data.Read("ta_film.nxs", {time = {}}) end,
  function() vovu.data.Read("ta_film.spec", {scan = 12, x = 1}) end,
  function() vovu.data.Read("ta_film.nxs", {y = ""}) end,
  function() vovu.data.Read("reflectivity.dat", {x = "2theta", x_unit = "2theta"}) end,
  -- options that do not apply to the format
  function() vovu.data.Read("ta_film.xrdml", {columns = {x = 1, y = 2}}) end,
  function() vovu.data.Read("reflectivity.dat", {scan = 1}) end,
  function() vovu.data.Read("ta_film.ras", {y = "det"}) end,
  function() vovu.data.Read("ta_film.xrdml", {monitor = "mon"}) end,
  function() vovu.data.Read("ta_film.xrdml", {x_unit = "theta"}) end,
  function() vovu.data.Read("ta_film.nxs", {scan = 1}) end,
  function() vovu.data.Read("ta_film.spec", {columns = {x = 2}}) end,
  -- choices the file cannot meet
  function() vovu.data.Read("ta_film.spec") end,
  function() vovu.data.Read("ta_film.spec", {scan = 13}) end,
  function() vovu.data.Read("ta_film.spec", {scan = 12, y = "detector"}) end,
  function() vovu.data.Read("two_scans.xrdml") end,
  function() vovu.data.Read("two_scans.xrdml", {scan = 3}) end,
  function() vovu.data.Read("ta_film.nxs", {monitor = "/entry/monitor/counts"}) end,
  function() vovu.data.Read("ta_film.nxs", {y = "/entry/monitor"}) end,
  function() vovu.data.Read("ta_film.nxs", {x = "/entry/instrument/detector/count_time"}) end,
  function() vovu.data.Read("ta_film.xrdml", {range = {1, 2}}) end,
  function() vovu.data.Read("ta_film.spec", {scan = 12, x_unit = "theta", energy = 8048,
                                             x = "mon", y = "det"}) end,
  -- a format forced on a file of another
  function() vovu.data.Read("reflectivity.dat", {format = "xrdml"}) end,
  function() vovu.data.Read("reflectivity.dat", {format = "ras"}) end,
  function() vovu.data.Read("reflectivity.dat", {format = "spec"}) end,
  function() vovu.data.Read("reflectivity.dat", {format = "hdf5"}) end,
  function() vovu.data.Read("ta_film.nxs", {format = "text"}) end,
  function() vovu.data.Read("missing.nxs", {format = "hdf5"}) end,
}
for _, f in ipairs(cases) do
  print(pcall(f))
end

-- Malformed files, each written to a file of its own.
local function read_file(name)
  local f = assert(io.open(name, "rb"))
  local text = f:read("a")
  f:close()
  return text
end
local xrdml = read_file("ta_film.xrdml")
local ras = read_file("ta_film.ras")
local nexus = read_file("ta_film.nxs")
local contents = {
  {xrdml:sub(1, 2000), nil},
  {(xrdml:gsub("98.20 98.20 1.0000", "98.20 1.0000")), nil},
  {(xrdml:gsub("<commonCountingTime unit=\"seconds\">0.50", "<commonCountingTime unit=\"seconds\">-1")), nil},
  {(ras:gsub("\n%*RAS_INT_END.*", "\n")), nil},
  {(ras:gsub("0.4000 40122 1.0000", "0.4000 40122 0.0000")), nil},
  {(ras:gsub("\"1.540593\"", "\"Cu\"", 1)), nil},
  {"#S 1 ascan\n#L th  det\n0.1 5\n0.2\n", nil},
  {"#S 1 ascan\n#L th  mon  det\n0.1 0 5\n", {monitor = "mon"}},
  {nexus:sub(1, 1000), nil},
}
local path = os.tmpname()
for _, c in ipairs(contents) do
  local f = assert(io.open(path, "wb"))
  f:write(c[1])
  f:close()
  local ok, message = pcall(vovu.data.Read, path, c[2])
  print(ok, (message:gsub(path, "<file>", 1)))
end
os.remove(path)
