# Plot of multilayer_fit.dat (written by multilayer_fit.lua): synthetic
# reflectivity data of a W/Si multilayer, the start model and the fit.
# Run in the folder holding the table:  gnuplot /path/to/examples/multilayer_fit.gp
# Writes multilayer_fit.png.
set terminal pngcairo size 900,600 font ",11"
set output "multilayer_fit.png"
set title "W/Si multilayer on Si at 8048 eV: fit of period and W fraction"
set logscale y
set format y "10^{%L}"
set xlabel "q_z (1/Å)"
set ylabel "specular reflectivity"
set grid
set key top right
plot "multilayer_fit.dat" using 1:2 with points pt 7 ps 0.6 lc rgb "black" title "data (synthetic, 2 % noise)", \
     "" using 1:3 with lines dashtype 2 lw 1.5 lc rgb "gray50" title "start model", \
     "" using 1:4 with lines lw 2 lc rgb "red" title "fit"
