vovu.atom.NewMagneticFileAtom(0, 0, "nofile.dat", "magnetic.dat", 1)
