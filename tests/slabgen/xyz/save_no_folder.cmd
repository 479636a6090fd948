# the folder does not exist
savexyz no-such-folder/out.tmp.xyz
