# atoms are numbered 1 to n for moveatom; 0 names no atom
openxyz three.xyz
moveatom 0 1 1 1
