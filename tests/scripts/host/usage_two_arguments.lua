-- Run with two arguments (see usage_two_arguments.args): never executed.
print("never")
