openxyz short_file.xyz
