#include "app/instance/SettingsControl.h"

#include <cmath>

namespace kivo {

namespace {

std::string quoted(std::string_view key) {
    return "'" + std::string(key) + "'";
}

std::string listOf(const std::vector<SettingValue>& choices) {
    std::string text;
    for (const auto& choice : choices) {
        text += (text.empty() ? "" : ", ") + describe(choice);
    }
    return text;
}

std::string_view typeWord(const SettingValue& value) {
    switch (value.index()) {
    case 0:
        return "a boolean";
    case 1:
        return "a number";
    case 2:
        return "an integer";
    default:
        return "a string";
    }
}

// Why `value` is no value of the setting, or empty when it is one.
std::string refusal(const SettingInfo& info, const SettingValue& value) {
    const std::string key = quoted(info.key);
    switch (info.storage) {
    case SettingStorage::Bool:
        if (!std::holds_alternative<bool>(value)) {
            return key + " takes a boolean (true or false), not " + std::string(typeWord(value)) +
                   ".";
        }
        return {};
    case SettingStorage::Double: {
        const auto number = storedValueAs<double>(value);
        const auto range = documentedRange(info.id);
        if (!number || !std::isfinite(*number)) {
            return key + " takes a number from " + describe(range->minimum) + " to " +
                   describe(range->maximum) + ", not " +
                   (number ? std::string("a non-finite value") : std::string(typeWord(value))) +
                   ".";
        }
        if (*number < range->minimum || *number > range->maximum) {
            return key + " takes a number from " + describe(range->minimum) + " to " +
                   describe(range->maximum) + "; " + describe(*number) + " is outside it.";
        }
        return {};
    }
    case SettingStorage::Integer:
    case SettingStorage::RawString: {
        const auto choices = settingChoices(info.id);
        for (const auto& choice : choices) {
            if (choice == value) {
                return {};
            }
        }
        return key + " takes one of " + listOf(choices) + "; " + describe(value) +
               " is none of them.";
    }
    }
    return key + " cannot be set.";
}

} // namespace

SettingsControl::SettingsControl(AppSettings& settings) : settings_(settings) {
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
    std::vector<std::string> keys;
    for (const SettingInfo& info : settingInfos()) {
        keys.emplace_back(info.key);
    }
    return keys;
}

SettingsControl::Lookup SettingsControl::get(std::string_view key) const {
    const auto id = settingKeyed(key);
    if (!id) {
        return {std::nullopt, "No setting has the key " + quoted(key) + "; Keys lists the " +
                                  std::to_string(kSettingCount) + " keys."};
    }
    return {settings_.value(*id), {}};
}

std::string SettingsControl::set(std::string_view key, const SettingValue& value) {
    const auto id = settingKeyed(key);
    if (!id) {
        return get(key).error;
    }
    const SettingInfo& info = settingInfo(*id);
    if (auto why = refusal(info, value); !why.empty()) {
        return why;
    }
    // A Double setting given an integer takes it as that number.
    SettingValue stored = value;
    if (info.storage == SettingStorage::Double) {
        stored = *storedValueAs<double>(value);
    }
    if (!settings_.setValue(*id, stored)) {
        return quoted(key) + " did not take " + describe(value) + ".";
    }
    return {};
}

bool SettingsControl::muted() const {
    return !settings_.masterEnabled() && !settings_.hapticsEnabled();
}

void SettingsControl::setMuted(bool mute) {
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
    setMuted(!muted());
    return muted();
}

} // namespace kivo
