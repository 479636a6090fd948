-- A factor file with a NaN energy is refused when it is loaded.
vovu.atom.NewScatteringFactorFileAtom("nan_energy.dat")
print("not reached")
