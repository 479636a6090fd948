# only comments and short lines

#openxyz missing.xyz
ab
	#
  # indented comment
