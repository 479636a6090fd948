# Plot of iron_k_edge.dat (written by iron_k_edge.lua): Bragg intensity of the
# (0 0 1) superstructure and (0 0 2) fundamental reflections of FeAl against
# the photon energy, through the Fe K edge.
# Run in the folder holding the table:  gnuplot /path/to/examples/iron_k_edge.gp
# Writes iron_k_edge.png.
set terminal pngcairo size 900,800 font ",11"
set output "iron_k_edge.png"
set multiplot layout 2,1 title "FeAl film: energy scans at fixed momentum transfer through the Fe K edge"
set xlabel "photon energy (eV)"
set grid
set key bottom right
set format y "%.1e"
set arrow 1 from 7112, graph 0 to 7112, graph 1 nohead dashtype 2 lc rgb "gray"
set label 1 "Fe K edge" at 7114, graph 0.92 tc rgb "gray40"
set ylabel "reflectivity at (0 0 1)"
plot "iron_k_edge.dat" using 1:3 with linespoints pt 7 ps 0.5 lw 2 title "(0 0 1): f_{Fe} - f_{Al}"
set ylabel "reflectivity at (0 0 2)"
plot "iron_k_edge.dat" using 1:5 with linespoints pt 7 ps 0.5 lw 2 lc 2 title "(0 0 2): f_{Fe} + f_{Al}"
unset multiplot
