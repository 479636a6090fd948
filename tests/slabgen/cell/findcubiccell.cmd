# Edge along x: the largest of the shortest x distances below 20 between
# atoms lined up along x (3 between x = 2 and 5; 35 from x = 40 is too long;
# the atom at y = 0.2 is off the line). Along y: 12, from y = -12 to 0.
# Along z: 4 (26 is too long). The last three atoms share one or two
# coordinates with others but lie on no line.
openxyz cubic.xyz
findcubiccell
printunitcellvectors
# With a wider tolerance the atom at y = 0.2 is on the x line: 3.5 from x = 5.
# The atom at y = -0.3 is exactly one tolerance off the line, so still not on it.
atomdistance 0.3
findcubiccell
printunitcellvectors
