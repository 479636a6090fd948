# alpha = 60: c = (0, 2, 3.464102) leans away from z, which the builder
# warns about. The atom at z = 3.3 is in the top window [1.732051, 5.196152]
# and moves down by c to (1, 1, -0.164102).
unitcell 3 3 4 60 90 90
openxyz oblique.xyz
buildlayers 1
