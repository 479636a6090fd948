-- An element file that exists but holds a NaN energy is refused (it is never
-- replaced silently by the built-in points).
vovu.atom.NewAtom("Fe")
