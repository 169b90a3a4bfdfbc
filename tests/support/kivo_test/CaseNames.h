#pragma once

// Readable names for the cases of a value-parameterised test (INSTANTIATE_TEST_SUITE_P's last
// argument), which become the ctest names: gtest takes only letters, digits and '_' and each
// name once, so free text is cut down to those and kept short; caseNameAt() puts the case's
// index first where two texts could come out alike.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace kivo::test {

// "http://[::1]:8080/feed.json" → "http_1_8080_feed_json": every run of other characters is
// one '_', none at either end, at most `longest` characters; "empty" for nothing left.
inline std::string caseName(std::string_view text, std::size_t longest = 32) {
    std::string name;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    if (name.size() > longest) {
        name.resize(longest);
    }
    while (!name.empty() && name.back() == '_') {
        name.pop_back();
    }
    return name.empty() ? "empty" : name;
}

inline std::string caseNameAt(std::size_t index, std::string_view text, std::size_t longest = 32) {
    return std::to_string(index) + "_" + caseName(text, longest);
}

// A case struct's `name` field as its name.
struct NameField {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& param) const {
        return std::string(param.param.name);
    }
};

// A signal number by its name: SIGINT → "SIGINT".
struct SignalName {
    std::string operator()(const testing::TestParamInfo<int>& info) const {
        const char* name = sigabbrev_np(info.param);
        return name != nullptr ? "SIG" + std::string(name) : std::to_string(info.param);
    }
};

} // namespace kivo::test
