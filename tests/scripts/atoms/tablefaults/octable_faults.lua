-- Every table file is checked when it is loaded; OCTable refuses a bad one
-- with a script error naming the line.  Each case: file text, values per
-- line.  The files are written to a temporary name, shown here as "T".
local cases = {
    {"nan 1 2\n", 2},
    {"1 1 1\nnan nan nan\nnan nan nan\n", 2},
    {"100 1 2\n200 inf 2\n", 2},
    {"100 1 2\n200 1 -1e999\n", 2},
    {"300 1\n200 2\n100 3\n", 1},
    {"1 1\n2 2\n2 3\n2 4\n", 1},
    {"1 2 3\n4 5\n", 2},
    {"# only comments\n", 2},
    {"", 0},
    {"1 2 3\n\0004 5 6\n", 2},
}
for _, c in ipairs(cases) do
    local name = os.tmpname()
    local f = assert(io.open(name, "wb"))
    f:write(c[1])
    f:close()
    local ok, message = pcall(OCTable, name, c[2])
    os.remove(name)
    print(ok, (string.gsub(message, name, "T", 1, true)))
end

-- Two points may share an energy (the two sides of an edge); the search is
-- the same in any order.
local name = os.tmpname()
local f = assert(io.open(name, "w"))
f:write("1 10\n2 20\n2 40\n3 30\n")
f:close()
local t = OCTable(name, 1)
os.remove(name)
print(t:Get(2.5), t:Get(2), t:Get(1.5), t:Get(1), t:Get(3), t:Get(3.5), t:Get(1.999))
