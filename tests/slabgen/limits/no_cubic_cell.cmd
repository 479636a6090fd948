# One atom has no neighbour along x, y or z: no cell can be found.
openxyz one.xyz
findcubiccell
