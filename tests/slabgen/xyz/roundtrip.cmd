# an empty save first, so that the later save replaces an existing file
savexyz roundtrip.tmp.xyz
openxyz negative.xyz
openxyz atoms.xyz
openxyz atoms.xyz
moveatom 1 0 0 1.5
savexyz roundtrip.tmp.xyz
openxyz roundtrip.tmp.xyz
