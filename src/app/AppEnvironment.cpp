#include "app/AppEnvironment.h"

namespace kivo {

void AppEnvironment::invokePreviewVoice(Voice voice) const {
    if (previewVoice) {
        previewVoice(voice);
    }
}

void AppEnvironment::invokePreviewSample(const std::string& name, SoundCategory category,
                                         float volume) const {
    if (previewSample) {
        previewSample(name, category, volume);
    }
}

void AppEnvironment::invokeTestClick() const {
    if (testClick) {
        testClick();
    }
}

void AppEnvironment::invokeCheckForUpdates() const {
    if (checkForUpdates) {
        checkForUpdates();
    }
}

void AppEnvironment::invokeOpenSettings() const {
    if (openSettings) {
        openSettings();
    }
}

void AppEnvironment::invokeRestoreDefaults() const {
    if (restoreDefaults) {
        restoreDefaults();
    }
}

void AppEnvironment::invokeQuit() const {
    if (quit) {
        quit();
    }
}

} // namespace kivo
