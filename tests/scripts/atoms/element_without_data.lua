-- Z = 99 has no built-in f1, f2 and no Es.ff here
vovu.atom.NewAtom("Es")
