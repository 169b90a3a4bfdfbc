#pragma once

// A KeyValueStore held in two maps — the persistent domain and the registration layer — that
// records every write. Unit tests only. A test "persists" anything, of any type, with
// `persist()` (a string under an integer key is how garbage text looks), and can make writes
// fail to reach storage with `failWrites(true)`.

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

    WriteOutcome setBool(std::string_view key, bool value) override { return write(key, value); }
    WriteOutcome setDouble(std::string_view key, double value) override {
        return write(key, value);
    }
    WriteOutcome setInteger(std::string_view key, std::int64_t value) override {
        return write(key, value);
    }
    WriteOutcome setString(std::string_view key, std::string_view value) override {
        return write(key, std::string(value));
    }

    // ---- test controls and inspection ----
    void persist(std::string_view key, StoredValue value) {
        persistent_[std::string(key)] = std::move(value);
    }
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
    const std::vector<Write>& writes() const { return writes_; }
    void clearWrites() { writes_.clear(); }
    // While set, writes still land in memory but report that they were not saved.
    void failWrites(bool fail) { failWrites_ = fail; }

private:
    template <typename T> Read<T> read(std::string_view key) const {
        if (auto it = persistent_.find(std::string(key)); it != persistent_.end()) {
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

    WriteOutcome write(std::string_view key, StoredValue value) {
        writes_.push_back({std::string(key), value});
        persistent_[std::string(key)] = std::move(value);
        if (failWrites_) {
            return {false, "test store refuses writes"};
        }
        return {};
    }

    std::map<std::string, StoredValue> persistent_;
    std::map<std::string, StoredValue> registered_;
    std::vector<Write> writes_;
    int registrations_ = 0;
    bool failWrites_ = false;
};

} // namespace kivo::test
