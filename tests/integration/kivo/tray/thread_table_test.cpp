// Guards docs/threads.md against drifting from the program: the real kivo tray on a private
// desktop (Xvfb, session bus, this test's StatusNotifierWatcher, PulseAudio) must run exactly
// the threads the table says it runs in that session — each named as the table names it, none
// started without a name, none missing — read from /proc/PID/task/*/comm.

#include "TrayTestRig.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kivo::test {
namespace {

using namespace std::chrono_literals;

// One row of the table: the name the system shows (a glob where the table has a `*`) and the
// words of the "in the tray" column.
struct TableRow {
    std::string name;
    std::string when;
};

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The rows of the table under "## The threads"; empty when there is none.
std::vector<TableRow> readThreadTable(const std::filesystem::path& doc) {
    std::istringstream lines(readAll(doc));
    std::vector<TableRow> rows;
    std::string line;
    bool inSection = false;
    bool inTable = false;
    while (std::getline(lines, line)) {
        if (line.starts_with("## ")) {
            inSection = line == "## The threads";
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (!line.starts_with("|")) {
            if (inTable) {
                break; // the table ended
            }
            continue;
        }
        const bool header = !inTable;
        inTable = true;
        if (header || line.starts_with("|---")) {
            continue;
        }
        std::vector<std::string> cells;
        std::istringstream cellText(line.substr(1));
        for (std::string cell; std::getline(cellText, cell, '|');) {
            cells.push_back(trimmed(cell));
        }
        const auto open = cells.empty() ? std::string::npos : cells[0].find('`');
        const auto close = open == std::string::npos ? open : cells[0].find('`', open + 1);
        if (cells.size() < 2 || close == std::string::npos) {
            ADD_FAILURE() << "a row without a `name` and a second column: " << line;
            continue;
        }
        rows.push_back({cells[0].substr(open + 1, close - open - 1), cells[1]});
    }
    return rows;
}

struct Task {
    std::string tid;
    std::string comm;
};

// Every thread of `pid` with the name the kernel keeps for it.
std::vector<Task> threadsOf(pid_t pid) {
    std::vector<Task> tasks;
    std::error_code error;
    const std::filesystem::path dir = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        std::string comm = readAll(entry.path() / "comm");
        if (comm.empty()) {
            continue; // ended meanwhile
        }
        if (comm.back() == '\n') {
            comm.pop_back();
        }
        tasks.push_back({entry.path().filename().string(), comm});
    }
    return tasks;
}

bool matches(const TableRow& row, const std::string& comm) {
    return fnmatch(row.name.c_str(), comm.c_str(), 0) == 0;
}

class ThreadTable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(desktop.error(), "") << desktop.logs();
        bus = connectToDesktopBus(desktop, QStringLiteral("thread-table-test"));
        ASSERT_TRUE(bus->isConnected()) << bus->lastError().message().toStdString();
        watcher = std::make_unique<StatusNotifierWatcher>(*bus);
        ASSERT_TRUE(watcher->registered()) << bus->lastError().message().toStdString();
        markLoginItemSetUp(desktop);
        table = readThreadTable(KIVO_THREADS_DOC);
        ASSERT_FALSE(table.empty()) << "no table under \"## The threads\" in " << KIVO_THREADS_DOC;
    }

    void TearDown() override {
        kivo.reset();
        watcher.reset();
        bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("thread-table-test"));
    }

    std::string kivoLog() const { return readAll(desktop.root() / "kivo.log"); }

    // Launches the tray and waits until it shows its item and logged `readyLine`.
    void launch(const std::string& readyLine) {
        auto env = desktop.sessionEnvironment();
        env["XDG_DATA_HOME"] = (desktop.root() / "data").string(); // the packs folder, empty
        kivo = std::make_unique<ChildProcess>(std::vector<std::string>{KIVO_EXECUTABLE},
                                              environmentWith(env), desktop.root() / "kivo.log");
        ASSERT_TRUE(waitForStatusItemOrExit(*watcher, *kivo)) << kivoLog();
        ASSERT_TRUE(kivo->running()) << kivoLog();
        ASSERT_TRUE(waitUntil([&] { return kivoLog().find(readyLine) != std::string::npos; }, 10s))
            << "no \"" << readyLine << "\" in\n"
            << kivoLog();
    }

    // Compares the running tray's threads with the table, given which of the table's "in the
    // tray" words hold in this session: each of those rows must have a thread, and every thread
    // must be on a row that holds or runs on demand.
    void expectThreadsAsTabled(const std::set<std::string>& holding) {
        const auto missingRows = [&](const std::vector<Task>& tasks) {
            std::vector<const TableRow*> missing;
            for (const TableRow& row : table) {
                if (holding.count(row.when) > 0 &&
                    std::none_of(tasks.begin(), tasks.end(),
                                 [&](const Task& t) { return matches(row, t.comm); })) {
                    missing.push_back(&row);
                }
            }
            return missing;
        };
        // Threads that start with the session (the output's, the input threads) may come a
        // little after the status item; give them a few seconds, then look once more after a
        // pause for a thread that starts later.
        std::vector<Task> tasks;
        waitUntil(
            [&] {
                tasks = threadsOf(kivo->pid());
                return missingRows(tasks).empty();
            },
            10s);
        waitUntil([] { return false; }, 500ms);
        tasks = threadsOf(kivo->pid());
        ASSERT_TRUE(kivo->running()) << kivoLog();

        std::string seen;
        for (const Task& task : tasks) {
            seen += "  " + task.tid + " " + task.comm + "\n";
        }
        for (const TableRow* row : missingRows(tasks)) {
            ADD_FAILURE() << "docs/threads.md says `" << row->name << "` runs (" << row->when
                          << ") but the tray has no such thread; it has:\n"
                          << seen;
        }
        const std::string processName = std::filesystem::path(KIVO_EXECUTABLE).filename();
        for (const Task& task : tasks) {
            if (task.tid != std::to_string(kivo->pid()) && task.comm == processName) {
                ADD_FAILURE() << "thread " << task.tid << " has no name of its own (it shows the "
                              << "process's name, \"" << processName << "\"); all threads:\n"
                              << seen;
                continue;
            }
            const bool tabled = std::any_of(table.begin(), table.end(), [&](const TableRow& row) {
                return (holding.count(row.when) > 0 || row.when == "on demand") &&
                       matches(row, task.comm);
            });
            EXPECT_TRUE(tabled) << "thread " << task.tid << " \"" << task.comm
                                << "\" is not in docs/threads.md's table as running in this "
                                << "session; all threads:\n"
                                << seen;
        }
    }

    PrivateDesktop desktop;
    std::unique_ptr<QDBusConnection> bus;
    std::unique_ptr<StatusNotifierWatcher> watcher;
    std::unique_ptr<ChildProcess> kivo;
    std::vector<TableRow> table;
};

// This desktop: X11 (trusted, so Kivo listens), a PulseAudio server and no PipeWire.
const std::set<std::string> kSession = {"always", "listening", "X11", "libpulse output"};

TEST_F(ThreadTable, TheTrayRunsTheTabledThreadsAndNoPackLoaderForTheBuiltInProfile) {
    launch("[Purlo] Input listener started on background thread.");
    expectThreadsAsTabled(kSession);
}

TEST_F(ThreadTable, ASelectedPackAddsItsLoader) {
    {
        QSettings file(QString::fromStdString(kivoSettingsPath(desktop).string()),
                       QSettings::IniFormat);
        file.setValue(QStringLiteral("typingPack"), QStringLiteral("not-imported"));
    }
    // The loader's thread looked and fell back: the pack is not in the packs folder.
    launch("[Purlo] Sound pack \"not-imported\" not found");
    std::set<std::string> holding = kSession;
    holding.insert("pack selected");
    expectThreadsAsTabled(holding);
}

TEST_F(ThreadTable, FollowingCallsOnPulseAddsNoThread) {
    {
        QSettings file(QString::fromStdString(kivoSettingsPath(desktop).string()),
                       QSettings::IniFormat);
        file.setValue(QStringLiteral("quietInCalls"), true);
    }
    // libpulse's GLib adapter runs on the main thread's GLib context.
    launch("[Purlo] Input listener started on background thread.");
    expectThreadsAsTabled(kSession);
}

} // namespace
} // namespace kivo::test

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
