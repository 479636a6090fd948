vovu.atom.NewScatteringTensorFileAtom("factor.dat") -- two columns, not 18
