#pragma once

// An UpdateNotifier that records what the updater asked to show.

#include "app/updates/UpdateNotifier.h"

#include <string>
#include <vector>

namespace kivo::test {

class RecordingNotifier final : public UpdateNotifier {
public:
    struct Shown {
        std::vector<FeedRelease> updates;
        int upToDate = 0;
        std::vector<std::string> failures;
        std::vector<UpdateSource> comeFrom;
        int total() const {
            return static_cast<int>(updates.size()) + upToDate + static_cast<int>(failures.size()) +
                   static_cast<int>(comeFrom.size());
        }
    };
    explicit RecordingNotifier(Shown& shown) : shown_(shown) {}

    void showUpdateAvailable(const FeedRelease& release, const ReleaseVersion&) override {
        shown_.updates.push_back(release);
    }
    void showUpToDate(const ReleaseVersion&) override { ++shown_.upToDate; }
    void showCheckFailed(const std::string& reason) override { shown_.failures.push_back(reason); }
    void showUpdatesComeFrom(UpdateSource source) override { shown_.comeFrom.push_back(source); }

private:
    Shown& shown_;
};

} // namespace kivo::test
