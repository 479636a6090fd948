-- An element file <symbol>.ff in the working directory supplies the f1, f2
-- points; with it even elements without built-in points can be used.
local es = vovu.atom.NewAtom("Es")
local fe = vovu.atom.NewAtom("Fe", 1)
print(type(es), type(fe))
