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

Result<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail(describeErrno("cannot open", path));
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        return fail("cannot read " + path);
    }
    return content.str();
}

Result<void> createPrivateFile(const std::string& path, const std::string& content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return fail(describeErrno("cannot create", path));
    }
    Result<void> written;
    if (!writeAll(fd, content)) {
        written = fail(describeErrno("cannot write", path));
    }
    ::close(fd);
    if (!written) {
        ::unlink(path.c_str());
    }
    return written;
}

Result<void> replaceFile(const std::string& path, const std::string& content) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return fail(describeErrno("cannot create a temporary file beside", path));
    }
    const bool written = writeAll(fd, content) && ::fchmod(fd, 0644) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        Failure failed = fail(describeErrno("cannot write", path));
        ::unlink(temporary.c_str());
        return failed;
    }
    return {};
}

} // namespace kivo::signfeed
