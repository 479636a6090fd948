# slabgen commands: SrTiO3 cut along [001] into two slabs per unit cell,
# the SrO plane (slab 0) and the TiO2 plane (slab 1).
# Run in this folder:  build/slabgen srtio3.cmd   (from the top: cd examples)
openxyz srtio3.xyz
unitcell 3.905 3.905 3.905 90 90 90
check
buildlayers 2
