// The messages a library call reports to its handler (base/Messages.h),
// joined in the order they came; safe to call from several threads.
#pragma once

#include "base/Messages.h"

#include <mutex>
#include <string>

struct CCollectedMessages {
    std::mutex mutex;
    std::string text;

    tessarin::MessageHandler Handler() {
        return [this](const std::string& message) {
            std::lock_guard<std::mutex> lock(mutex);
            text += message;
        };
    }
};
