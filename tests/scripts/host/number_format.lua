-- Numbers print with seven significant digits.
print(1/3)
print(2.0)
io.write(2.0, "\n")
print(1e20, -0.5, 3)
print(tostring(123456789.0))
print(bit32.band(12, 10))
