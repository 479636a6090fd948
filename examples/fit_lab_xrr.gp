# Plot of fit_lab_xrr.dat and fit_lab_xrr_profile.dat (written by
# fit_lab_xrr.lua): the measured count rate of a capped Ta film on an
# oxidised wafer with the fitted model, the normalised residuals, and the
# depth profile delta(z) of the fitted sample.
# Run in the folder holding the tables:  gnuplot /path/to/examples/fit_lab_xrr.gp
# Writes fit_lab_xrr.png.
set terminal pngcairo size 900,1000 font ",11"
set output "fit_lab_xrr.png"
set multiplot layout 3,1 title "Al_2O_3 / Ta / SiO_2 on Si, Cu K{/Symbol a}_1: DE + LM fit of a lab XRDML scan"
set grid
set lmargin 12

set logscale y
set format y "10^{%L}"
set xlabel "q_z (1/Å)"
set ylabel "counts per second"
set key top right
plot "fit_lab_xrr.dat" using 1:3:4 with yerrorbars pt 7 ps 0.3 lc rgb "black" title "data", \
     "" using 1:5 with lines lw 2 lc rgb "red" title "fit"

unset logscale y
set format y "%g"
set ylabel "(data - fit) / {/Symbol s}"
set yrange [-5:5]
plot "fit_lab_xrr.dat" using 1:6 with points pt 7 ps 0.3 lc rgb "blue" notitle, \
     0 with lines lc rgb "gray40" notitle

set autoscale y
set xlabel "depth z (Å from the surface)"
set ylabel "{/Symbol d} (10^{-6})"
set key bottom center
plot "fit_lab_xrr_profile.dat" using 1:($2 * 1e6) with lines lw 2 lc rgb "dark-green" title "{/Symbol d}(z) of the fit"
unset multiplot
