vovu.light.SetFilter("N")
vovu.light.SetFilter("Q")
