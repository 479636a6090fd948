-- Vec3 and Vec2 values: constructors, components, arithmetic, texts, errors.
local a = Vec3(1, 2.5, -3)
print(tostring(a), Vec3(3.14159265, 0, 0), Vec2(0.5, -2))
print(Vec3("1", 2, 3).x, Vec3(1, 2, 3).xylophone, Vec3(1, 2, 3).zebra, Vec2(7, 8).y)
print((Vec3(1, 2, 3) - Vec3(1, 1, 1)).z, (a + a).y)
a.x = 10; a.y = "4"; a.z = "not a number"
print(a)
local v = Vec2(1, 2); v.y = 5; print(v)
local function err(f, ...) local ok, e = pcall(f, ...) print(ok, e) end
err(Vec3, 1, 2)
err(Vec3, 1, "two", 3)
err(Vec2, 1, {})
err(function() return Vec3(1, 2, 3).w end)
err(function() return Vec3(1, 2, 3)[true] end)
err(function() return Vec2(1, 2).z end)
err(function() local w = Vec2(1, 2); w.z = 5 end)
err(function() local w = Vec3(1, 2, 3); w[1] = 5 end)
err(function() return Vec2(1, 2) + Vec2(1, 2) end)
err(function() return Vec3(1, 2, 3) - 1 end)
