# The widest range an int allows: refused, no endless loop.
openxyz one.xyz
unitcell 2 2 2
expand 0 2147483647
