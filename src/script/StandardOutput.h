// Standard output that notices lost output.
//
// The program's standard output (printf, the script's print and io.write)
// goes through one stream installed at start.  It remembers whether a write
// failed (a full disk, a closed descriptor, a closed pipe when SIGPIPE is
// ignored; by default a closed pipe ends the process by SIGPIPE, quietly, at
// the write) and whether the last byte written was a line feed.  When the process ends (a return from
// main, os.exit, a fatal error) output that could not be written turns the
// exit into status 1 with "Error: Could not write standard output\n" on
// standard error: lost results never look like success.
#pragma once

namespace tessarin::lua {

// Installs the stream as stdout (and a line-tracking one as stderr, so the
// exit message starts on its own line) and the check at exit.  Called once by the
// entry before anything is printed.  Descriptors 0 to 2 that are closed are
// first opened on /dev/null (descriptor 1 read-only, so that writing to a
// closed standard output fails rather than landing in a file the program
// opens later).
void InstallStandardOutput();

// Flushes stdout; true when every byte written so far ended a line (or
// nothing was written).  Without the installed stream: always true.
bool StandardOutputAtLineStart();

// Flushes stdout and, when the text written so far does not end a line,
// writes a line feed: a message that follows (on standard error, which often
// shares the terminal or file) then starts on its own line.
void EndStandardOutputLine();

// Flushes stdout; true when any write to it has failed.
bool StandardOutputFailed();

} // namespace tessarin::lua
