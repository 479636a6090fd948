vovu.atom.NewMagneticFileAtom(0, 0, "charge.dat", "nofile.dat", 1)
