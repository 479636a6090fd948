# 601^3 translates of an atom: refused before it starts.
openxyz one.xyz
unitcell 2 2 2
expand -300 300
