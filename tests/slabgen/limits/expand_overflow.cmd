# Translates of a cell of huge vectors overflow: refused (savexyz would write inf).
openxyz one.xyz
unitcell 1e308 1 1
expand -2 2
