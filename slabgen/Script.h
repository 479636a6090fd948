// The command script: read line by line, each line a command with its
// arguments (Commands.h), on one structure.
#pragma once

#include <istream>

// Runs every line of the script: lines of at most 2 characters and lines
// whose first word starts with '#' are skipped; any other line prints
// "Command:  <word>" and runs it.  Returns 1 after "Command not found" for
// an unknown word, else 0; errors of commands, and a line longer than
// kMaxLineLength (Lines.h), end it through Stop.
// touchFiles: as for runCommand.
int runScript(std::istream& script, bool touchFiles = true);
