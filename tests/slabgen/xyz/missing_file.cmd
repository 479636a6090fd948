openxyz not-here.xyz
