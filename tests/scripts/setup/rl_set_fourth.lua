print("before")
vovu.rl.Set(Vec2(1, 0), Vec2(0, 1), 1, 5)
print("not reached")
