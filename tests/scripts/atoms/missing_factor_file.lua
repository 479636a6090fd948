print("before")
vovu.atom.NewScatteringFactorFileAtom("nofile.dat")
print("after")
