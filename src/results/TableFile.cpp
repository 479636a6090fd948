#include "results/TableFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Number(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.10g", x);
    return buffer;
}

// Widest text of each column, names included.
std::vector<size_t> Widths(const std::vector<std::vector<double>>& columns,
                           const std::vector<std::string>* names) {
    std::vector<size_t> widths(columns.size(), 0);
    for (size_t c = 0; c < columns.size(); ++c) {
        for (double x : columns[c])
            widths[c] = std::max(widths[c], Number(x).size());
        if (names != nullptr && c < names->size())
            widths[c] = std::max(widths[c], (*names)[c].size());
    }
    return widths;
}

void AppendAligned(std::string* out, const std::string& text, size_t width) {
    if (text.size() < width) out->append(width - text.size(), ' ');
    out->append(text);
}

// Where the file should really go: the target of a symbolic link at path.
std::string ResolvedTarget(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char* real = realpath(path.c_str(), nullptr);
        if (real != nullptr) {
            std::string target = real;
            std::free(real);
            return target;
        }
    }
    return path;
}

bool Failed(const std::string& path, const char* step, int error, std::string* message) {
    *message = "cannot write '" + path + "' (" + step + ": " + std::strerror(error) + ")";
    return false;
}

} // namespace

std::string FormatTable(const std::string& header, const std::vector<std::string>& names,
                        const std::vector<std::vector<double>>& columns) {
    const std::vector<size_t> widths = Widths(columns, names.empty() ? nullptr : &names);
    std::string out;
    if (!names.empty()) {
        // "#" takes the place of the rows' indentation.
        out = "#";
        for (size_t c = 0; c < names.size(); ++c) {
            out += c > 0 ? "  " : " ";
            AppendAligned(&out, names[c], c < widths.size() ? widths[c] : names[c].size());
        }
        out += '\n';
    } else {
        out = header;
        if (!out.empty() && out.back() != '\n') out += '\n';
    }
    const size_t rows = columns.empty() ? 0 : columns[0].size();
    for (size_t r = 0; r < rows; ++r) {
        out += "  ";
        for (size_t c = 0; c < columns.size(); ++c) {
            if (c > 0) out += "  ";
            AppendAligned(&out, Number(columns[c][r]), widths[c]);
        }
        out += '\n';
    }
    return out;
}

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error) {
    const std::string target = ResolvedTarget(path);
    std::string temporary = target + ".XXXXXX";
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0) return Failed(path, "creating a temporary file", errno, error);

    auto abandon = [&](const char* step) {
        const int saved = errno;
        close(fd);
        unlink(temporary.c_str());
        return Failed(path, step, saved, error);
    };
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) return abandon("setting the file mode");
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("writing");
        }
        done += static_cast<size_t>(n);
    }
    if (fsync(fd) != 0) return abandon("flushing to the disc");
    if (close(fd) != 0) {
        const int saved = errno;
        unlink(temporary.c_str());
        return Failed(path, "closing", saved, error);
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        const int saved = errno;
        unlink(temporary.c_str());
        return Failed(path, "replacing the file", saved, error);
    }
    return true;
}
