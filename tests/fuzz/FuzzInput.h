// Helpers shared by the fuzz targets: the input as a file the loaders can
// open by name (a memory file, no disk), and numbers taken from the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

// The bytes as a file in memory, named /proc/self/fd/N while it lives.
class CMemoryFile {
public:
    CMemoryFile(const uint8_t* data, size_t size) {
        m_fd = memfd_create("fuzz-input", 0);
        if (m_fd < 0) return;
        size_t done = 0;
        while (done < size) {
            const ssize_t n = write(m_fd, data + done, size - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~CMemoryFile() {
        if (m_fd >= 0) close(m_fd);
    }
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;

    bool ok() const { return m_fd >= 0; }
    const char* path() const { return m_path.c_str(); }

private:
    int m_fd = -1;
    std::string m_path;
};

// A double from 8 bytes of the input at offset (0 when the input is short):
// any bit pattern, NaN and infinities included.
inline double DoubleAt(const uint8_t* data, size_t size, size_t offset) {
    double value = 0.0;
    if (size >= 8 && offset <= size - 8) std::memcpy(&value, data + offset, 8);
    return value;
}

// Whether line `number` (from 1) of the text holds more than `limit`
// characters: the check behind a reader's "line N is too long".
inline bool LineLongerThan(const std::string& text, int number, size_t limit) {
    std::istringstream in(text);
    std::string line;
    for (int k = 0; k < number; ++k)
        if (!std::getline(in, line)) return false;
    return line.size() > limit;
}
