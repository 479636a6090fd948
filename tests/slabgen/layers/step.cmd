# With a_x = 5 the grid step is 1.25 and each value v is split into
# 1.25 * (int)(v * 0.8 + 0.5) plus the rest; the integer part is taken
# toward zero:  1.5 -> 1.7 -> 1.25 + 0.25;  -1.5 -> -0.7 -> 0 + -1.5;
# 0.4 -> 0.82 -> 0 + 0.4;  -2 -> -1.1 -> -1.25 + -0.75;
# 0.625 -> 1.0 -> 1.25 + -0.625;  -1.9 -> -1.02 -> -1.25 + -0.65.
unitcell 5 5 4
openxyz step.xyz
buildlayersstep 1
