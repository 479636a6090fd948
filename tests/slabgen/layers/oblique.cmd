# alpha = 60: c = (0, 2, 3.464102) leans away from z, which the builder
# warns about. The atom at z = 3.3 is in the top window [1.732051, 5.196152]
# and moves down by c to (1, 1, -0.164102). The warning needs c_x or c_y
# above 0.01: c_y is 0.006981 for alpha = 89.9 (no warning) and 0.013963 for
# 89.8 (warning); beta does the same for c_x.
unitcell 3 3 4 60 90 90
openxyz oblique.xyz
buildlayers 1
unitcell 3 3 4 89.9 90 90
buildlayers 1
unitcell 3 3 4 89.8 90 90
buildlayers 1
unitcell 3 3 4 90 89.9 90
buildlayers 1
unitcell 3 3 4 90 89.8 90
buildlayers 1
