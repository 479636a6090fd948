# a device that accepts the open but no data
openxyz negative.xyz
savexyz /dev/full
printunitcellvectors
