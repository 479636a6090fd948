# moveatom -1 shifts every atom; moveatom k shifts the atom listed as k - 1.
openxyz three.xyz
moveatom -1 0 0 1
moveatom 1 0.5 0 0
moveatom 3 0 -2 0.25
savexyz moveatom.tmp.xyz
openxyz moveatom.tmp.xyz
