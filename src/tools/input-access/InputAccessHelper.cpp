// kivo-input-access: installs the udev rule that lets the user at the active seat read one kind
// of input device ("pointer": mice and touchpads; "keyboard": keyboards), then re-triggers the
// input devices so that logind applies the ACL at once.
//
// It runs as root through pkexec only (polkit action io.kivo.Kivo.input-access.*). Nothing it
// is handed is trusted beyond the one word it checks: the environment is read for PKEXEC_UID
// and then cleared, udevadm is run by absolute path with a fixed environment and no shell, and
// the rule texts are compiled in.
//
// The test build (KIVO_INPUT_ACCESS_TEST_ROOT) writes under a fixed test root, runs a stand-in
// udevadm, and reads its effective uid from KIVO_INPUT_ACCESS_TEST_EUID; none of that exists in
// the installed program.

#include "app/permission/InputAccessProtocol.h"
#include "core/util/Result.h"
#include "tools/input-access/RuleTexts.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace kivo::input_access;

#ifdef KIVO_INPUT_ACCESS_TEST_ROOT
constexpr const char* kRoot = KIVO_INPUT_ACCESS_TEST_ROOT;
constexpr const char* kUdevadmCandidates[] = {KIVO_INPUT_ACCESS_TEST_UDEVADM};
#else
constexpr const char* kRoot = "";
constexpr const char* kUdevadmCandidates[] = {"/usr/bin/udevadm", "/bin/udevadm",
                                              "/usr/sbin/udevadm", "/sbin/udevadm"};
#endif

constexpr const char* kName = "kivo-input-access";

struct Grant {
    std::string_view word;
    const char* fileName;
    std::string_view rule;
};

constexpr Grant kGrants[] = {
    {kPointerWord, kPointerRuleFile, kPointerRuleText},
    {kKeyboardWord, kKeyboardRuleFile, kKeyboardRuleText},
};

// One line on stderr, the whole message.
int fail(int status, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
    return status;
}

std::string errorText(int code) {
    return std::strerror(code);
}

std::optional<std::string> copyEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// A file descriptor 0, 1 or 2 that the caller left closed would be reused by the next open and
// receive our messages; point any closed one at /dev/null first.
void keepStandardDescriptorsOpen() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (opened >= 0 && opened != fd) {
                ::dup2(opened, fd);
                ::close(opened);
            }
        }
    }
}

// PKEXEC_UID as pkexec sets it: plain decimal digits of a uid other than 0 that names a user.
std::optional<uid_t> authorisingUser(const std::optional<std::string>& text) {
    if (!text || text->empty() || text->size() > 10) {
        return std::nullopt;
    }
    unsigned long value = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || value == 0 ||
        value >= static_cast<unsigned long>(static_cast<uid_t>(-1))) {
        return std::nullopt;
    }
    const auto uid = static_cast<uid_t>(value);
    if (::getpwuid(uid) == nullptr) {
        return std::nullopt;
    }
    return uid;
}

// Whether `name` in `directory` already holds exactly `rule` as a root-written 0644 file.
bool alreadyInstalled(int directory, const char* name, std::string_view rule) {
    const int fd = ::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                (info.st_mode & 07777) == 0644 && info.st_uid == ::geteuid() &&
                static_cast<std::size_t>(info.st_size) == rule.size();
    std::string contents(rule.size(), '\0');
    std::size_t got = 0;
    while (same && got < contents.size()) {
        const ssize_t n = ::read(fd, contents.data() + got, contents.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            same = false;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return same && contents == rule;
}

// Creates `path` and its missing parents, mode 0755. Returns the errno of the first failure.
int makeDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            return errno;
        }
        if (slash == std::string::npos) {
            return 0;
        }
    }
}

// Writes the rule so that udev sees either the old file whole or the new one whole: a hidden
// temporary file (no .rules suffix, so udev never reads it) in the same directory, mode 0644,
// fsync, rename over the rule, fsync of the directory. A failure is the error line.
kivo::Result<void> installRule(const Grant& grant) {
    const std::string directoryPath = std::string(kRoot) + "/etc/udev/rules.d";
    const std::string rulePath = directoryPath + "/" + grant.fileName;
    if (const int code = makeDirectories(directoryPath); code != 0) {
        return kivo::fail("cannot create " + directoryPath + ": " + errorText(code));
    }
    const int directory = ::open(directoryPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        return kivo::fail("cannot open " + directoryPath + ": " + errorText(errno));
    }
    if (alreadyInstalled(directory, grant.fileName, grant.rule)) {
        ::close(directory);
        return {};
    }

    std::string temporary = directoryPath + "/." + grant.fileName + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        ::close(directory);
        return kivo::fail("cannot create a file in " + directoryPath + ": " + errorText(code));
    }
    const auto abandon = [&](const char* what, int code) {
        ::close(fd);
        ::unlink(temporary.c_str());
        ::close(directory);
        return kivo::fail(std::string(what) + " " + rulePath + ": " + errorText(code));
    };
    std::size_t written = 0;
    while (written < grant.rule.size()) {
        const ssize_t n = ::write(fd, grant.rule.data() + written, grant.rule.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return abandon("cannot write", n < 0 ? errno : EIO);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, 0644) != 0) {
        return abandon("cannot set the mode of", errno);
    }
    if (::fsync(fd) != 0) {
        return abandon("cannot flush", errno);
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        ::close(directory);
        return kivo::fail("cannot write " + rulePath + ": " + errorText(code));
    }
    if (::rename(temporary.c_str(), rulePath.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        ::close(directory);
        return kivo::fail("cannot replace " + rulePath + ": " + errorText(code));
    }
    const int synced = ::fsync(directory) == 0 ? 0 : errno;
    ::close(directory);
    if (synced != 0) {
        return kivo::fail("cannot flush " + directoryPath + ": " + errorText(synced));
    }
    return {};
}

const char* findUdevadm() {
    for (const char* candidate : kUdevadmCandidates) {
        struct stat info {};
        if (::stat(candidate, &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate, X_OK) == 0) {
            return candidate;
        }
    }
    return nullptr;
}

// Runs udevadm with `arguments` (no shell, fixed environment) and waits for it. A failure is the
// error line.
kivo::Result<void> runUdevadm(const char* udevadm, std::initializer_list<const char*> arguments) {
    std::string shown = "udevadm";
    char* argv[8] = {};
    std::size_t count = 0;
    argv[count++] = const_cast<char*>(udevadm);
    for (const char* argument : arguments) {
        argv[count++] = const_cast<char*>(argument);
        shown += std::string(" ") + argument;
    }
    char path[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
    char* environment[] = {path, nullptr};
    // udevadm starts with the default action for SIGXFSZ, which main() ignores for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int code = ::posix_spawn(&child, udevadm, nullptr, &attributes, argv, environment);
    posix_spawnattr_destroy(&attributes);
    if (code != 0) {
        return kivo::fail("cannot run " + std::string(udevadm) + ": " + errorText(code));
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return kivo::fail("cannot wait for " + shown + ": " + errorText(errno));
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return {};
    }
    if (WIFEXITED(status)) {
        return kivo::fail(shown + " failed with status " + std::to_string(WEXITSTATUS(status)));
    }
    return kivo::fail(shown + " was ended by signal " + std::to_string(WTERMSIG(status)));
}

} // namespace

int main(int argc, char** argv) {
    // A file size limit (ulimit -f) would otherwise kill the helper in the middle of writing
    // the rule, leaving its temporary file in the rules directory; ignored, the write fails
    // with EFBIG, and the temporary file is removed and the failure reported like any other.
    ::signal(SIGXFSZ, SIG_IGN);
    keepStandardDescriptorsOpen();
    const std::optional<std::string> pkexecUid = copyEnvironment("PKEXEC_UID");
#ifdef KIVO_INPUT_ACCESS_TEST_ROOT
    const std::optional<std::string> testEuid = copyEnvironment("KIVO_INPUT_ACCESS_TEST_EUID");
#endif
    ::clearenv();
    ::umask(022);

    const Grant* grant = nullptr;
    if (argc == 2) {
        for (const Grant& candidate : kGrants) {
            if (candidate.word == argv[1]) {
                grant = &candidate;
            }
        }
    }
    if (grant == nullptr) {
        return fail(kUsage, "expected exactly one argument, pointer or keyboard");
    }

    uid_t effective = ::geteuid();
#ifdef KIVO_INPUT_ACCESS_TEST_ROOT
    effective = testEuid ? static_cast<uid_t>(std::strtoul(testEuid->c_str(), nullptr, 10)) : 1;
#endif
    if (effective != 0) {
        return fail(kRefused, "must run as root, through pkexec");
    }
    const std::optional<uid_t> user = authorisingUser(pkexecUid);
    if (!user) {
        return fail(kRefused, "PKEXEC_UID does not name a non-root user: not started by pkexec");
    }

    ::openlog(kName, LOG_PID, LOG_AUTHPRIV);
    const std::string rulePath = std::string(kRoot) + "/etc/udev/rules.d/" + grant->fileName;
    if (const auto installed = installRule(*grant); !installed) {
        ::syslog(LOG_ERR, "%s", installed.error().c_str());
        return fail(kFailed, installed.error());
    }
    ::syslog(LOG_NOTICE, "installed %s (%s access, authorised by uid %u)", rulePath.c_str(),
             argv[1], static_cast<unsigned>(*user));

    const char* udevadm = findUdevadm();
    if (udevadm == nullptr) {
        return fail(kFailed, "installed " + rulePath +
                                 " but found no udevadm to apply it; it applies after a restart");
    }
    auto applied = runUdevadm(udevadm, {"control", "--reload"});
    if (applied) {
        applied = runUdevadm(udevadm, {"trigger", "--subsystem-match=input", "--action=change"});
    }
    if (!applied) {
        ::syslog(LOG_ERR, "%s", applied.error().c_str());
        return fail(kFailed, "installed " + rulePath + " but " + applied.error());
    }
    std::printf("%s: installed %s and re-triggered the input devices\n", kName, rulePath.c_str());
    return kInstalled;
}
