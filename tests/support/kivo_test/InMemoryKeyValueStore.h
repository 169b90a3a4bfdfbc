#pragma once

// A KeyValueStore held in maps — the state, what "persistent storage" holds, and the
// registration layer — that records every value put and counts the saves. Unit tests only. A
// test "persists" anything, of any type, with `persist()` (a string under an integer key is how
// garbage text looks), and can make saves fail with `failWrites(true)`; a successful save copies
// the whole state to storage, as the real store writes the whole file.

#include "core/ports/KeyValueStore.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kivo::test {

class InMemoryKeyValueStore final : public KeyValueStore {
public:
    struct Write {
        std::string key;
        StoredValue value;
        friend bool operator==(const Write&, const Write&) = default;
    };

    void
    registerDefaults(std::span<const std::pair<std::string_view, StoredValue>> defaults) override {
        ++registrations_;
        for (const auto& [key, value] : defaults) {
            registered_[std::string(key)] = value;
        }
    }

    Read<bool> readBool(std::string_view key) const override { return read<bool>(key); }
    Read<double> readDouble(std::string_view key) const override { return read<double>(key); }
    Read<std::int64_t> readInteger(std::string_view key) const override {
        return read<std::int64_t>(key);
    }
    Read<std::string> readString(std::string_view key) const override {
        return read<std::string>(key);
    }
    Read<StoredList> readList(std::string_view key) const override { return read<StoredList>(key); }

    void put(std::string_view key, const StoredValue& value) override {
        writes_.push_back({std::string(key), value});
        state_[std::string(key)] = value;
    }
    Result<void> save() override {
        ++saves_;
        if (failWrites_) {
            return fail("test store refuses writes");
        }
        persistent_ = state_;
        return {};
    }

    // ---- test controls and inspection ----
    // As if storage held `value` under `key` when the store was made (or was edited since).
    void persist(std::string_view key, StoredValue value) {
        state_[std::string(key)] = value;
        persistent_[std::string(key)] = std::move(value);
    }
    // Storage lost everything (the file was deleted); the state is kept.
    void loseStorage() { persistent_.clear(); }
    std::optional<StoredValue> persisted(std::string_view key) const {
        auto it = persistent_.find(std::string(key));
        return it == persistent_.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<StoredValue> registered(std::string_view key) const {
        auto it = registered_.find(std::string(key));
        return it == registered_.end() ? std::nullopt : std::optional(it->second);
    }
    std::size_t persistedCount() const { return persistent_.size(); }
    int registrations() const { return registrations_; }
    // Every value put, in order.
    const std::vector<Write>& writes() const { return writes_; }
    void clearWrites() { writes_.clear(); }
    int saves() const { return saves_; }
    // While set, values still land in the state but saves report that they were not saved and
    // leave storage as it was.
    void failWrites(bool fail) { failWrites_ = fail; }

private:
    template <typename T> Read<T> read(std::string_view key) const {
        if (auto it = state_.find(std::string(key)); it != state_.end()) {
            if (auto value = storedValueAs<T>(it->second)) {
                return {Lookup::found, *value};
            }
            return {Lookup::unreadable, T{}};
        }
        if (auto it = registered_.find(std::string(key)); it != registered_.end()) {
            if (auto value = storedValueAs<T>(it->second)) {
                return {Lookup::found, *value};
            }
        }
        return {Lookup::absent, T{}};
    }

    std::map<std::string, StoredValue> state_;
    std::map<std::string, StoredValue> persistent_;
    std::map<std::string, StoredValue> registered_;
    std::vector<Write> writes_;
    int registrations_ = 0;
    int saves_ = 0;
    bool failWrites_ = false;
};

} // namespace kivo::test
