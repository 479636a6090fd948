# Within the limit: 3^3 translates of one atom.
openxyz one.xyz
unitcell 2 2 2
expand -1 1
savexyz expanded.tmp.xyz
openxyz expanded.tmp.xyz
