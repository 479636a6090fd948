print("before")
error("x")
print("after")
