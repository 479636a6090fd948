// XYZ atom files: a count line, a comment line, then one line per atom with
// the element name and x, y, z.
#pragma once

#include "Structure.h"

#include <istream>
#include <string>

// Reads the file and appends its atoms, listing each as it is read. Fails
// (status 1) when the file cannot be opened or a line cannot be read.
void readXyz(Structure& s, const std::string& fileName);

// The reading itself, from an open stream: a count line (0 is an empty atom
// list), a comment line, count atom lines.  At most kMaxAtoms atoms are
// held; a line longer than kMaxLineLength (Lines.h) is an error naming its
// number in `fileName`.
void readXyz(Structure& s, std::istream& in, const std::string& fileName);

// Writes every atom. The file is written under a temporary name beside it
// and renamed into place, so a failed write leaves any earlier file as it
// was; any failure to write is an error (status 1).
void writeXyz(const Structure& s, const std::string& fileName);
