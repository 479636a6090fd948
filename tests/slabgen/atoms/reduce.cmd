# Of r, r + a, r + 2a and r + 3a, reduce removes r + a (r + a - a is held),
# then r + 2a (r + 2a - 2a is held) and keeps r + 3a: r + a and r + 2a are
# gone, and r is three cell vectors away.
unitcell 3 3 3
openxyz row.xyz
reduce
savexyz reduce.tmp.xyz
openxyz reduce.tmp.xyz
