# Plot of srtio3_film.dat (written by srtio3_film.lua): reflectivity along the
# specular rod (0 0 L) of an 8-cell SrTiO3 film.
# Run in the folder holding the table:  gnuplot /path/to/examples/srtio3_film.gp
# Writes srtio3_film.png.
set terminal pngcairo size 900,600 font ",11"
set output "srtio3_film.png"
set title "SrTiO_3 film, 8 unit cells, 8048 eV: specular rod (0 0 L)"
set logscale y
set format y "10^{%L}"
set xlabel "L (reciprocal lattice units of a = 3.905 A)"
set ylabel "reflectivity"
set grid
set key top right
plot "srtio3_film.dat" using 1:4 with lines lw 2 title "sigma polarization"
