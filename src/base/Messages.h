// MessageHandler: where the library's messages go.
//
// The library prints nothing.  What it has to tell while it goes on — a
// warning (a lattice sum not converged), or the reason a structure cannot be
// built, after which the calculation returns incomplete — is handed to the
// caller's handler as the program's exact message (with its line end).  The
// handler of a model is the one of the description it was frozen from
// (CSimulation::messages); without one the messages are dropped.  A handler
// may be called from every thread that runs a calculation, at the same
// time, so it must be safe to call that way.  The program's handler writes
// each message to standard error.
#pragma once

#include <functional>
#include <string>

namespace tessarin {

using MessageHandler = std::function<void(const std::string& message)>;

// Hands the message to handler, when there is one.
inline void Report(const MessageHandler& handler, const std::string& message) {
    if (handler) handler(message);
}

} // namespace tessarin
