vovu.atom.NewAtom("FE")
