# sort orders by ascending z; atoms of equal z come out in the order of the
# exchange sort (for each i, every j != i is exchanged with i when z_j > z_i).
openxyz unsorted.xyz
sort
savexyz sort.tmp.xyz
openxyz sort.tmp.xyz
