#include "app/instance/SettingsControl.h"

#include "core/settings/SettingRules.h"
#include "core/util/MainThread.h"

namespace kivo {

SettingsControl::SettingsControl(AppSettings& settings) : settings_(settings) {
    assertMainThread();
    subscribing_ = true;
    for (const SettingInfo& info : settingInfos()) {
        const SettingId id = info.id;
        subscriptions_.push_back(settings_.subscribe(
            id, [this, id](const SettingValue& value) { announce(id, value); }));
    }
    subscribing_ = false;
}

void SettingsControl::announce(SettingId id, const SettingValue& value) {
    if (subscribing_) {
        return;
    }
    if ((id == SettingId::masterEnabled || id == SettingId::hapticsEnabled) && !muted()) {
        beforeMute_.reset(); // switched on again some other way: nothing to restore any more
    }
    if (listener_) {
        listener_(settingInfo(id).key, value);
    }
}

std::vector<std::string> SettingsControl::keys() const {
    assertMainThread();
    std::vector<std::string> keys;
    for (const SettingInfo& info : settingInfos()) {
        keys.emplace_back(info.key);
    }
    return keys;
}

Result<SettingValue> SettingsControl::get(std::string_view key) const {
    assertMainThread();
    const auto id = settingForKey(key);
    if (!id) {
        return fail(unknownKeyRefusal(key));
    }
    return settings_.value(*id);
}

Result<SettingValue> SettingsControl::set(std::string_view key, const SettingValue& value) {
    assertMainThread();
    const auto id = settingForKey(key);
    if (!id) {
        return fail(unknownKeyRefusal(key));
    }
    return settings_.assign(*id, value, AppSettings::Save::now);
}

std::string SettingsControl::unsavedMessage(std::string_view key, const SettingValue& held) const {
    return quotedKey(key) + " is set to " + describe(held) + " but could not be saved (" +
           settings_.saveProblem() + "); it holds until Kivo quits.";
}

bool SettingsControl::muted() const {
    assertMainThread();
    return !settings_.masterEnabled() && !settings_.hapticsEnabled();
}

void SettingsControl::setMuted(bool mute) {
    assertMainThread();
    if (mute == muted()) {
        return; // muting twice must not remember the muted values as the ones to restore
    }
    if (mute) {
        const Remembered before{settings_.masterEnabled(), settings_.hapticsEnabled()};
        settings_.masterEnabled(false);
        settings_.hapticsEnabled(false);
        beforeMute_ = before;
        return;
    }
    const Remembered restore = beforeMute_.value_or(Remembered{true, true});
    beforeMute_.reset();
    settings_.masterEnabled(restore.masterEnabled);
    settings_.hapticsEnabled(restore.hapticsEnabled);
}

bool SettingsControl::toggleMuted() {
    assertMainThread();
    setMuted(!muted());
    return muted();
}

} // namespace kivo
