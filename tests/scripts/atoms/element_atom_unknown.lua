-- Symbols are case-sensitive for the element atom too.
vovu.atom.NewElementAtom("FE")
