// The command table: every script command with its arguments and handler.
#pragma once

#include "Structure.h"

#include <string>
#include <vector>

// Runs the command `name` with the argument words that followed it on the
// script line. Returns false when there is no such command. Errors in the
// arguments or the command end the program through Stop.
// With touchFiles false, the commands that reach files or the terminal
// (openxyz, savexyz, pause) have their arguments checked but do not run:
// the fuzz target reads arbitrary scripts that way.
bool runCommand(Structure& s, const std::string& name, const std::vector<std::string>& words,
                bool touchFiles = true);
