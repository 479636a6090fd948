# Without a unit cell a_x is 0 and there is no grid to split positions on
openxyz step.xyz
buildlayersstep 1
