-- A descending magnetic table (it used to interpolate to 0 inside its range)
-- is refused; the message names the file and the line.
vovu.atom.NewMagneticFileAtom(0, 0, "../charge.dat", "descending.dat", 1)
