#openxyz missing.xyz
ab
   printunitcellvectors   extra words are ignored
	unitcell   2 3	4
xyz
printunitcellvectors
