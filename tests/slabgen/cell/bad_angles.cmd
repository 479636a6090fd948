# alpha + beta < gamma gives no cell: an error, not a cell of NaN
unitcell 2 2 2
unitcell 1 1 1 30 30 90
printunitcellvectors
