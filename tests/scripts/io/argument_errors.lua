-- Argument and file errors of vovu.io.WriteTable, each with its message.
local cases = {
  function() vovu.io.WriteTable() end,
  function() vovu.io.WriteTable({}, "h", {1}) end,
  function() vovu.io.WriteTable("/tmp/unused.dat") end,
  function() vovu.io.WriteTable("/tmp/unused.dat", 5, {1}) end,
  function() vovu.io.WriteTable("/tmp/unused.dat", "h") end,
  function() vovu.io.WriteTable("/tmp/unused.dat", "h", 1) end,
  function() vovu.io.WriteTable("/tmp/unused.dat", "h", {1, "x"}) end,
  function() vovu.io.WriteTable("/tmp/unused.dat", "h", {1, 2}, {3}) end,
  function() vovu.io.WriteTable("/tmp/unused.dat", "h", {1}, {2}, {3, 4}) end,
  function() vovu.io.WriteTable("/tmp/unused.dat", {"a"}, {1}, {2}) end,
  function() vovu.io.WriteTable("/tmp/unused.dat", {"a", {}}, {1}, {2}) end,
  -- file errors are script errors naming the path
  function() vovu.io.WriteTable("/nonexistent-folder/table.dat", "h", {1}) end,
  function() vovu.io.WriteTable("/tmp", "h", {1}) end,
}
for _, f in ipairs(cases) do
  print(pcall(f))
end
print(io.open("/tmp/unused.dat") == nil) -- nothing was written
