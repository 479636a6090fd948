# Plot of magnetic_multilayer.dat (written by magnetic_multilayer.lua):
# reflectivity for both helicities (log scale) and their asymmetry.
# Run in the folder holding the table:  gnuplot /path/to/examples/magnetic_multilayer.gp
# Writes magnetic_multilayer.png.
set terminal pngcairo size 900,800 font ",11"
set output "magnetic_multilayer.png"
set multiplot layout 2,1 title "Fe/Cr superlattice at the Fe L_3 edge (707 eV)"
set logscale y
set format y "10^{%L}"
set ylabel "specular reflectivity"
set xlabel "q_z (1/Å)"
set key top right
set grid
plot "magnetic_multilayer.dat" using 1:3 with lines lw 2 title "left circular (L)", \
     "" using 1:4 with lines lw 2 title "right circular (R)"
unset logscale y
set format y "%g"
set ylabel "asymmetry (R_L - R_R)/(R_L + R_R)"
set yrange [-1:1]
plot "magnetic_multilayer.dat" using 1:5 with lines lw 2 lc rgb "black" notitle, \
     0 with lines lc rgb "gray" notitle
unset multiplot
