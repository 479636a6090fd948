# positions must be finite numbers
openxyz not_finite.xyz
