# expand 0 0 adds nothing. expand -1 1 on one atom gives 3 x 3 x 3 = 27
# atoms; then the atom at offset (i, j, k) finds a neighbour at 3 offsets
# along each axis where its offset is 0 and at 2 where it is -1 or 1: 27 at
# the centre, 18 at face centres, 12 at edge centres, 8 at the corners.
unitcell 2 2 2
openxyz one.xyz
expand 0 0
findneighbors
expand -1 1
findneighbors
