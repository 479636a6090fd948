# Near means closer than the tolerance, not as close. findcubiccell gives an
# exact cell of edge 0.5 (unitcell would carry rounding from cos 90). With a
# tolerance of 0.5 the lattice points 0.5 apart are not near each other, so
# expand 0 1 adds every point not yet held: all of {0, 0.5, 1}^3 with at most
# one coordinate 1, 8 + 3 x 4 = 20 atoms. removeoutside (widened by
# 0.5 / 0.5 = 1 cell) keeps them all and reports the count.
openxyz axes.xyz
findcubiccell
printunitcellvectors
atomdistance 0.5
expand 0 1
removeoutside
