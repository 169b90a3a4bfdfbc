#include "tools/sign-feed/SigningKeyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kivo::signfeed {
namespace {

bool writeAll(int fd, const std::string& content) {
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
}

std::string describeErrno(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

} // namespace

std::optional<std::string> readWholeFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = describeErrno("cannot open", path);
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    return content.str();
}

bool createPrivateFile(const std::string& path, const std::string& content, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = describeErrno("cannot create", path);
        return false;
    }
    const bool ok = writeAll(fd, content);
    if (!ok) {
        error = describeErrno("cannot write", path);
    }
    ::close(fd);
    if (!ok) {
        ::unlink(path.c_str());
    }
    return ok;
}

bool replaceFile(const std::string& path, const std::string& content, std::string& error) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = describeErrno("cannot create a temporary file beside", path);
        return false;
    }
    const bool written = writeAll(fd, content) && ::fchmod(fd, 0644) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = describeErrno("cannot write", path);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace kivo::signfeed
