-- ExpandStructure rewrites the film structure into a flat list and prints it.
vovu.slab.AddSlabs(3, 2)
ExpandStructure() -- empty structure: an empty line
vovu.slab.SetStructure("0,2*(1,2),0")
ExpandStructure()
ExpandStructure() -- an expanded text expands to itself
for _, text in ipairs({"0 1", "(0,1)", "2*(0", "0),1", "0*(1)", "2*(0,3*(1)),2", "1,,2"}) do
  vovu.slab.SetStructure(text)
  ExpandStructure()
end

-- Errors are reported, leave the structure as it was and raise a script error.
for _, text in ipairs({"5", "A", "3(", "*(", "0,2*(1,X)"}) do
  vovu.slab.SetStructure(text)
  print(pcall(function() ExpandStructure() end))
end
vovu.slab.SetStructure("0,5")
print(pcall(function() ExpandStructure() end))
vovu.slab.AddSlabs(3, 2)
ExpandStructure()
