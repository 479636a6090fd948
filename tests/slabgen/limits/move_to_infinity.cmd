# Moving past the largest number is refused (savexyz would write inf).
openxyz one.xyz
moveatom -1 1e308 0 0
moveatom -1 1e308 0 0
savexyz never.tmp.xyz
