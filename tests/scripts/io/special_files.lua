-- vovu.io.WriteTable replaces regular files only: a named pipe (like a device
-- such as /dev/null) is refused and left as it is, also behind a link.  A
-- link whose target does not exist yet is followed and the target created.
local dir = os.tmpname()
os.remove(dir)
assert(os.execute("mkdir " .. dir))
local function sh(command) return os.execute(command:gsub("<dir>", dir)) == true end
assert(sh("mkfifo <dir>/pipe && ln -s pipe <dir>/to_pipe && ln -s <dir>/made.dat <dir>/new_link"))

for _, name in ipairs({"pipe", "to_pipe"}) do
  local ok, message = pcall(vovu.io.WriteTable, dir .. "/" .. name, "# x", {1, 2})
  print(ok, (message:gsub(dir, "<dir>")))
end
print("still a pipe:", sh("test -p <dir>/pipe"), "still a link:", sh("test -L <dir>/to_pipe"))

vovu.io.WriteTable(dir .. "/new_link", {"x"}, {1, 2})
print("link kept:", sh("test -L <dir>/new_link"))
local f = assert(io.open(dir .. "/made.dat"))
io.write(f:read("a"))
f:close()
local ls = assert(io.popen("ls " .. dir))
io.write(ls:read("a"))
ls:close()
assert(sh("rm -r <dir>"))
