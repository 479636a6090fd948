# A zero length gives no cell.
unitcell 0 1 1
