# 120 120 120 degrees put c in the plane of a and b: a flat cell is refused.
unitcell 3 3 3 120 120 120
buildlayers 2
