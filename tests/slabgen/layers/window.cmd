# Two slabs of 2 in a cell with c = (0, 0, 4): atoms in the top window
# [3, 5] (z = 3, 3.5, 4) move down by c into slab 0; z = 1 lies on the
# boundary and is printed in both slabs; z = -1.5 and 5.5 are in no slab.
# Then four slabs of 1: the top window is [3.5, 4.5], and z = 2.5 is the
# boundary between slabs 2 and 3.
unitcell 3 3 4
openxyz window.xyz
buildlayers 2
buildlayers 4
