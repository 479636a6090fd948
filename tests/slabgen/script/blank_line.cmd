unitcell
    
printunitcellvectors
