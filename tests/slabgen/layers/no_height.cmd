# Before any unitcell the cell is all zero: slabs would have no thickness
openxyz step.xyz
buildlayers 2
