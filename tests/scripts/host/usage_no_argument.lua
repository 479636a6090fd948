-- Run without arguments (see usage_no_argument.args): never executed.
print("never")
