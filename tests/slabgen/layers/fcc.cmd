# From the four atoms of the conventional fcc cell: expand 0 1 makes the 32
# translates by up to one cell vector along each axis; removeoutside keeps
# the 14 on and inside the cell (8 corners, 6 face centres); reduce brings
# back the 4 lowest; the cell cut in two gives two slabs of two atoms.
unitcell 4 4 4
openxyz fcc.xyz
expand 0 1
removeoutside
reduce
buildlayers 2
