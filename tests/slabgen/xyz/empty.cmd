savexyz empty.tmp.xyz
openxyz empty.tmp.xyz
