// Text tables of numbers: aligned columns under an optional header, written
// so that a reader never sees a half-written file.
#pragma once

#include <string>
#include <vector>

namespace tessarin {

// The table as text: a header line, then row i holding element i of every
// column (the columns have equal lengths; the caller checks).  Numbers are
// written with "%.10g", right-aligned to the widest entry of their column,
// columns separated by two blanks and each row indented by two blanks.
// Header: with names (one per column), "#" and the names, each right-aligned
// over its column (a column is as wide as its name when that is wider than
// its numbers); without names, the header text as it is, with a line end
// added when it has none, and no header line when it is empty.
std::string FormatTable(const std::string& header, const std::vector<std::string>& names,
                        const std::vector<std::vector<double>>& columns);

// Writes text to path atomically: into a new temporary file beside the
// target (same folder, name path + ".XXXXXX"), flushed to the disc, closed and
// renamed over the target.  A symbolic link at path is followed (through
// further links), so its target is replaced, or created when it does not
// exist yet.  Only a regular file is replaced: a named pipe, a device or a
// socket at the target is refused before anything is written ("cannot
// write '<path>' (it is a named pipe, not a regular file: only regular files
// are replaced)"), and a folder makes the renaming fail.  The new file gets
// the mode a newly created file would (0666 less the umask).  Every step is
// checked; on failure the temporary file is removed, the target is left as
// it was, and the message (naming path and the cause) goes to error.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error);

} // namespace tessarin
