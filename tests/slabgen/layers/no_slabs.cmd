# A stack needs at least one slab
unitcell 5 5 4
buildlayers 0
