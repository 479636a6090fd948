openxyz bad_atom_line.xyz
