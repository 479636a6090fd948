vovu.light.SetThetaPhiHKL(0, 0, 0, 0)
