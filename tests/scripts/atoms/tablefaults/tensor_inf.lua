-- An infinite value in a tensor file is refused.
vovu.atom.NewScatteringTensorFileAtom("inf_value.dat")
