# Each rotation turns the cell and the atoms; the positions are shown by
# saving and reading them back. rotatex and rotatez turn by minus the angle
# about their axis, rotatey by plus the angle. Expected values from rotation
# matrices, computed apart from the program.
unitcell 2 3 4
openxyz rotate.xyz
rotatez 90
printunitcellvectors
rotatex 30
printunitcellvectors
rotatey -45
printunitcellvectors
savexyz rotate.tmp.xyz
openxyz rotate.tmp.xyz
