# An empty atom list is written as the count 0 and an empty line, and read back.
savexyz empty.tmp.xyz
openxyz empty.tmp.xyz
