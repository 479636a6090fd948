# the number of slabs has no default
unitcell 2 2 2
buildlayers
printunitcellvectors
