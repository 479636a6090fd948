# Expected vectors computed apart from the program: a along x, b in the xy plane,
# c from c.a = |a||c| cos(beta), c.b = |b||c| cos(alpha) and its length.
unitcell 5
unitcell 3 3 5 90 90 120
unitcell 4 5 6 80 70 60
printunitcellvectors
