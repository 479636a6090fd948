openxyz no_comment.xyz
