# A lone atom at the origin has no translates in the list: count 1 and no
# label. With the other seven corners of the cell each corner has 8; a face
# centre and its translate across the cell 2 (surface); the edge centres 4
# (edge); the body centre 1. Of three atoms one c apart the middle one has
# 3 and is flagged. Atoms need not be exact translates: pairs 0.05 apart
# across a face (within the tolerance) count 2.
unitcell 2 2 2
openxyz origin.xyz
findneighbors
openxyz cube.xyz
openxyz column.xyz
openxyz loose.xyz
findneighbors
