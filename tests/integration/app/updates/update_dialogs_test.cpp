// Guards what the user sees: the one update window with the release notes and a working
// download button, reused rather than stacked, and the small "up to date" / "could not check"
// messages, on the real widgets (offscreen platform).
#include "LoopbackHttpServer.h"
#include "app/updates/FeedUpdater.h"
#include "app/updates/NetworkFeedFetcher.h"
#include "app/updates/TestSigningKey.h"
#include "app/updates/UpdateDialogs.h"
#include "support/kivo_test/Fakes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <vector>

namespace kivo {
namespace {

constexpr int kWaitMs = 10000;

int visibleUpdateWindows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        count += widget->isVisible() && qobject_cast<UpdateAvailableDialog*>(widget) ? 1 : 0;
    }
    return count;
}

class UpdateDialogsOnScreen : public ::testing::Test {
protected:
    void TearDown() override {
        dialogs_ = nullptr;
        updater_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FeedUpdater& makeUpdater() {
        auto dialogs = std::make_unique<UpdateDialogs>([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        dialogs_ = dialogs.get();
        updater_ = std::make_unique<FeedUpdater>(
            FeedUpdaterSettings{server.url("/feed.json"), key.publicKeyBase64(),
                                ReleaseVersion{{1, 4, 2}, 7}},
            std::make_unique<NetworkFeedFetcher>(), std::move(dialogs), log);
        return *updater_;
    }
    void serveSigned(const QByteArray& feed) {
        server.serve("/feed.json", feed);
        server.serve("/feed.json.sig", key.sign(feed));
    }
    bool check(bool byUser) {
        byUser ? updater_->checkForUpdatesByUser() : updater_->start();
        const int expected = ++checksAwaited_;
        return QTest::qWaitFor([&] { return updater_->checksFinished() >= expected; }, kWaitMs);
    }

    test::LoopbackHttpServer server;
    test::TestSigningKey key;
    test::CapturingLog log;
    std::vector<QUrl> opened;
    UpdateDialogs* dialogs_ = nullptr;
    std::unique_ptr<FeedUpdater> updater_;
    int checksAwaited_ = 0;
};

TEST_F(UpdateDialogsOnScreen, NewerReleaseOpensOneWindowWithNotesAndADownloadButton) {
    serveSigned(test::feedDocument("1.5.0", 3, "Quieter clicks.\nA new typing profile."));
    makeUpdater();
    ASSERT_TRUE(check(false));

    UpdateAvailableDialog* window = dialogs_->updateWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), "Software Update");
    EXPECT_EQ(window->findChild<QLabel*>("updateHeading")->text(),
              "A new version of Kivo is available");
    EXPECT_EQ(window->findChild<QLabel*>("updateVersions")->text(),
              "Kivo 1.5.0 (build 3) is available — you have 1.4.2 (build 7). Published "
              "2027-01-15.");
    EXPECT_EQ(window->findChild<QPlainTextEdit*>("updateNotes")->toPlainText(),
              "Quieter clicks.\nA new typing profile.");
    auto* open = window->findChild<QPushButton*>("openDownloadPageButton");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), "Open Download Page");
    EXPECT_TRUE(open->isDefault());
    EXPECT_EQ(window->findChild<QPushButton*>("laterButton")->text(), "Later");
    EXPECT_EQ(visibleUpdateWindows(), 1);

    // A later check finding a newer release again refreshes the same window.
    serveSigned(test::feedDocument("1.6.0", 1, "Even quieter."));
    ASSERT_TRUE(check(true));
    EXPECT_EQ(dialogs_->updateWindow(), window);
    EXPECT_EQ(visibleUpdateWindows(), 1);
    EXPECT_EQ(window->findChild<QPlainTextEdit*>("updateNotes")->toPlainText(), "Even quieter.");

    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://kivo.example/download")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialogs_->updateWindow(), nullptr); // closed and freed
    EXPECT_EQ(visibleUpdateWindows(), 0);
}

TEST_F(UpdateDialogsOnScreen, LaterClosesWithoutOpeningAnything) {
    serveSigned(test::feedDocument("1.5.0", 3));
    makeUpdater();
    ASSERT_TRUE(check(false));
    ASSERT_NE(dialogs_->updateWindow(), nullptr);
    QTest::mouseClick(dialogs_->updateWindow()->findChild<QPushButton*>("laterButton"),
                      Qt::LeftButton);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(visibleUpdateWindows(), 0);
}

TEST_F(UpdateDialogsOnScreen, UserCheckSaysUpToDateAndAutomaticCheckShowsNothing) {
    serveSigned(test::feedDocument("1.4.2", 7));
    makeUpdater();
    ASSERT_TRUE(check(false));
    EXPECT_EQ(dialogs_->messageBox(), nullptr);
    EXPECT_EQ(dialogs_->updateWindow(), nullptr);

    ASSERT_TRUE(check(true));
    QMessageBox* message = dialogs_->messageBox();
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), "You’re up to date");
    EXPECT_EQ(message->informativeText(), "Kivo 1.4.2 (build 7) is the newest version available.");
    EXPECT_EQ(message->icon(), QMessageBox::Information);

    server.route("/feed.json", {500, "down", {}, false});
    ASSERT_TRUE(check(true));
    EXPECT_EQ(dialogs_->messageBox(), message); // one message window, reused
    EXPECT_EQ(message->text(), "Kivo could not check for updates");
    EXPECT_EQ(message->informativeText(),
              "The update server could not be reached (HTTP 500). Try again later.");
    EXPECT_EQ(message->icon(), QMessageBox::Warning);
}

} // namespace
} // namespace kivo
