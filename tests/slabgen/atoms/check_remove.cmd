# Before any unitcell the cell is all zero: no fractional coordinates, so
# check warns about every atom and removeoutside removes none.
openxyz outside.xyz
check
removeoutside
unitcell 4 4 4
check
removeoutside
findneighbors
