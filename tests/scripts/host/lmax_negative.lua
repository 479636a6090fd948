SetLMAX(0)
SetLMAX(-0.5)  -- truncates to 0: accepted
print("zero is fine")
SetLMAX(-1)
