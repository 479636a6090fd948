# A gigabyte of slabs is refused.
openxyz one.xyz
unitcell 2 2 2
buildlayers 2147483647
