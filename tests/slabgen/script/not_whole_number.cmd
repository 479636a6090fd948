expand -1 1.5
printunitcellvectors
