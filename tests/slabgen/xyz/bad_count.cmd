openxyz bad_count.xyz
