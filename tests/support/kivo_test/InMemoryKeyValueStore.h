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

    Read<bool> readBool(std::string_view key) const override {
        return read<bool>(key, [](const StoredValue& v) -> std::optional<bool> {
            if (const bool* b = std::get_if<bool>(&v)) {
                return *b;
            }
            return std::nullopt;
        });
    }
    Read<double> readDouble(std::string_view key) const override {
        return read<double>(key, [](const StoredValue& v) -> std::optional<double> {
            if (const double* d = std::get_if<double>(&v)) {
                return *d;
            }
            if (const std::int64_t* i = std::get_if<std::int64_t>(&v)) {
                return static_cast<double>(*i);
            }
            return std::nullopt;
        });
    }
    Read<std::int64_t> readInteger(std::string_view key) const override {
        return read<std::int64_t>(key, [](const StoredValue& v) -> std::optional<std::int64_t> {
            if (const std::int64_t* i = std::get_if<std::int64_t>(&v)) {
                return *i;
            }
            return std::nullopt;
        });
    }
    Read<std::string> readString(std::string_view key) const override {
        return read<std::string>(key, [](const StoredValue& v) -> std::optional<std::string> {
            if (const std::string* s = std::get_if<std::string>(&v)) {
                return *s;
            }
            return std::nullopt;
        });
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
    template <typename T, typename Convert>
    Read<T> read(std::string_view key, Convert convert) const {
        if (auto it = persistent_.find(std::string(key)); it != persistent_.end()) {
            if (auto value = convert(it->second)) {
                return {Lookup::found, *value};
            }
            return {Lookup::unreadable, T{}};
        }
        if (auto it = registered_.find(std::string(key)); it != registered_.end()) {
            if (auto value = convert(it->second)) {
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
