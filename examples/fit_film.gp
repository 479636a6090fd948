# Plot of fit_film.dat (written by fit_film.lua): measured reflectivity of a
# Ni film on Si with its error bars, the start model, where
# Levenberg-Marquardt alone ends, and the fit by differential evolution.
# Run in the folder holding the table:  gnuplot /path/to/examples/fit_film.gp
# Writes fit_film.png.
set terminal pngcairo size 900,650 font ",11"
set output "fit_film.png"
set title "Ni film on Si at 8048 eV: fit of thickness, two roughnesses, scale and background"
set logscale y
set format y "10^{%L}"
set xlabel "q_z (1/Å)"
set ylabel "specular reflectivity"
set grid
set key top right
plot "fit_film.dat" using 1:2:3 with yerrorbars pt 7 ps 0.4 lc rgb "black" title "data", \
     "" using 1:4 with lines dashtype 2 lw 1.5 lc rgb "gray50" title "start model (300 Å, 3 Å)", \
     "" using 1:5 with lines dashtype 3 lw 1.5 lc rgb "blue" title "Levenberg-Marquardt alone (side minimum)", \
     "" using 1:6 with lines lw 2 lc rgb "red" title "differential evolution + Levenberg-Marquardt"
