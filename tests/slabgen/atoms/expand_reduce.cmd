# expand (by default -2 2) fills 5 x 5 x 5 cells: 125 atoms, counted by
# removeoutside, which with a tolerance of 100 is widened by 50 cells and
# removes none. reduce then keeps the 8 atoms whose offsets along a, b and c
# are each -2 or 1. Expected positions from a direct search that starts over
# after every removal, computed apart from the program.
unitcell 2 2 2
openxyz one.xyz
expand
atomdistance 100
removeoutside
atomdistance 0.1
reduce
savexyz expand_reduce.tmp.xyz
openxyz expand_reduce.tmp.xyz
