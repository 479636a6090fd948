#include "results/TableFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tessarin {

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

// The kind of a node that is no regular file, folder or link, or null: such
// a node (a named pipe, a device such as /dev/null, a socket) is never
// replaced by a file.
const char* SpecialKind(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return nullptr;
}

// Where the file should really go: path, or for a symbolic link at path its
// target, followed through further links, also when the last target does
// not exist yet (it is then created).  A relative link target counts from
// the link's folder.  More than 40 links in a row (a loop) fail as the
// system's own look-up does: false with errno ELOOP.
bool ResolveTarget(const std::string& path, std::string* target) {
    std::string current = path;
    for (int links = 0; links <= 40; ++links) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *target = current; // anything lstat cannot see is left to the writing steps
            return true;
        }
        std::vector<char> text(static_cast<size_t>(info.st_size) + 2);
        const ssize_t n = readlink(current.c_str(), text.data(), text.size());
        if (n < 0) return false;
        if (static_cast<size_t>(n) >= text.size()) { // changed while read
            errno = EAGAIN;
            return false;
        }
        const std::string link(text.data(), static_cast<size_t>(n));
        const size_t slash = current.rfind('/');
        current = link.empty() || link[0] == '/' || slash == std::string::npos
                      ? link
                      : current.substr(0, slash + 1) + link;
    }
    errno = ELOOP;
    return false;
}

bool Failed(const std::string& path, const char* step, int error, std::string* message) {
    *message = "cannot write '" + path + "' (" + step + ": " + std::strerror(error) + ")";
    return false;
}

// Whether target (reached from path) is a special node; the refusal is then
// in message.
bool IsSpecial(const std::string& path, const std::string& target, std::string* message) {
    struct stat info;
    if (lstat(target.c_str(), &info) != 0) return false;
    const char* kind = SpecialKind(info.st_mode);
    if (kind == nullptr) return false;
    const std::string what = target == path ? "it" : "its target '" + target + "'";
    *message = "cannot write '" + path + "' (" + what + " is " + kind +
               ", not a regular file: only regular files are replaced)";
    return true;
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
    std::string target;
    if (!ResolveTarget(path, &target))
        return Failed(path, "following the symbolic link", errno, error);
    if (IsSpecial(path, target, error)) return false;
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
    // Looked at again just before: a node made there meanwhile is kept too.
    if (IsSpecial(path, target, error)) {
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        const int saved = errno;
        unlink(temporary.c_str());
        return Failed(path, "replacing the file", saved, error);
    }
    return true;
}

} // namespace tessarin
