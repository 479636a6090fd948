print("before")
vovu.light.SetPolarization("x")
print("not reached")
