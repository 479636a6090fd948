# With a tolerance of 2 in a cell of edge 0.5 every translate of the atom is
# near the atom itself: expand adds nothing and findneighbors counts 27.
# atomdistance without a value keeps the tolerance; 0.1 brings back the
# default behaviour.
unitcell 0.5 0.5 0.5
openxyz one.xyz
atomdistance 2
expand -1 1
atomdistance
findneighbors
atomdistance 0.1
findneighbors
