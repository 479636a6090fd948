-- vovu.io.WriteTable: aligned columns under a header, replacing the file.
local path = os.tmpname()
local function show()
  local f = assert(io.open(path))
  io.write(f:read("a"))
  f:close()
end
-- names aligned over the columns
vovu.io.WriteTable(path, {"q", "reflectivity"}, {0.01, 0.1, 0.25}, {1, 0.00123, 1.5e-9})
show()
-- a header line as given, replacing the earlier file
vovu.io.WriteTable(path, "# energy/eV  R", {7100, 7112.5}, {-0.5, 12345678.9})
show()
-- no header: an empty string; a single column; numbers with ten digits
vovu.io.WriteTable(path, "", {1 / 3, 2 / 3, 1e300})
show()
-- empty columns give an empty table under the header
vovu.io.WriteTable(path, "# nothing", {}, {})
show()
os.remove(path)
