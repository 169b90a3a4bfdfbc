#include "core/soundpack/PackReaderSupport.h"

#include "core/soundpack/PackLimits.h"
#include "core/soundpack/PackNames.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kivo::pack_reading {

void refuse(std::string reason) {
    throw Refusal{std::move(reason)};
}

std::string numberText(double value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), std::fabs(value) < 1e9 ? "%.0f" : "%.6g", value);
    return text.data();
}

std::string checkedFileName(std::string_view name, std::string_view where) {
    if (name == kReservedPackFileName) {
        refuse(std::string(where) + ": the file name \"" + std::string(name) +
               "\" is Kivo's own, for its record of the import");
    }
    if (!isSafePackFileName(name)) {
        refuse(std::string(where) + ": file name \"" + std::string(name.substr(0, 80)) +
               "\" leaves the pack's folder or is not a plain relative name");
    }
    return std::string(name);
}

PackSlice checkedSlice(double startMs, double durationMs, std::string_view where) {
    const std::string at(where);
    if (!std::isfinite(startMs) || !std::isfinite(durationMs) || startMs < 0.0 ||
        durationMs <= 0.0) {
        refuse(at + ": slice needs a start of 0 ms or more and a positive duration");
    }
    if (durationMs > pack_limits::kMaxSliceMs) {
        refuse(at + ": slice lasts " + numberText(durationMs) + " ms (at most " +
               numberText(pack_limits::kMaxSliceMs) + " ms)");
    }
    // No sound a pack may hold lasts longer, so such a slice can only be a broken description.
    if (startMs > pack_limits::kMaxSoundSeconds * 1000.0) {
        refuse(at + ": slice starts at " + numberText(startMs) +
               " ms, past the longest sound a pack may hold (" +
               numberText(pack_limits::kMaxSoundSeconds) + " s)");
    }
    return {startMs, durationMs};
}

namespace {

// A decimal number of 1 to 4 digits.
bool parseSmall(std::string_view text, int& value) {
    if (text.empty() || text.size() > 4) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

} // namespace

std::vector<std::string> expandFileRange(std::string_view name, std::string_view where) {
    const std::size_t open = name.find('{');
    const std::size_t close = open == std::string_view::npos ? open : name.find('}', open);
    const std::size_t dash = close == std::string_view::npos ? close : name.find('-', open);
    int first = 0;
    int last = 0;
    if (close == std::string_view::npos || dash == std::string_view::npos || dash > close ||
        !parseSmall(name.substr(open + 1, dash - open - 1), first) ||
        !parseSmall(name.substr(dash + 1, close - dash - 1), last)) {
        return {checkedFileName(name, where)}; // no range: the name as it is
    }
    if (last < first || static_cast<std::size_t>(last - first) >= pack_limits::kMaxTakes) {
        refuse(std::string(where) + ": the range in \"" + std::string(name.substr(0, 80)) +
               "\" must count up, at most " + std::to_string(pack_limits::kMaxTakes) + " files");
    }
    const std::string_view firstText = name.substr(open + 1, dash - open - 1);
    const std::size_t width =
        firstText.size() > 1 && firstText.front() == '0' ? firstText.size() : 0;
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n) {
        std::string number = std::to_string(n);
        if (number.size() < width) {
            number.insert(0, width - number.size(), '0');
        }
        const std::string expanded =
            std::string(name.substr(0, open)) + number + std::string(name.substr(close + 1));
        names.push_back(checkedFileName(expanded, where));
    }
    return names;
}

ModelBuilder::ModelBuilder(PackInfo info) {
    model_.info = std::move(info);
}

void ModelBuilder::countEntry() {
    if (++entries_ > pack_limits::kMaxDefines) {
        refuse("has more than " + std::to_string(pack_limits::kMaxDefines) + " key entries");
    }
}

void ModelBuilder::addKey(KeyCode code, std::string_view packName, Direction direction,
                          std::vector<PackTake> takes) {
    if (takes.empty()) {
        return;
    }
    if (takes.size() > pack_limits::kMaxTakes) {
        refuse("key " + std::string(packName.substr(0, 40)) + " has more than " +
               std::to_string(pack_limits::kMaxTakes) + " sounds");
    }
    auto it = std::find_if(model_.keys.begin(), model_.keys.end(),
                           [code](const PackKeySounds& key) { return key.code == code; });
    if (it == model_.keys.end()) {
        model_.keys.push_back(PackKeySounds{code, std::string(packName), {}, {}});
        it = std::prev(model_.keys.end());
    }
    std::vector<PackTake>& slot = direction == Direction::press ? it->press : it->release;
    if (slot.empty()) {
        slot = std::move(takes);
    }
}

void ModelBuilder::addUnmatched(std::string_view packName) {
    model_.keysUnmatched.emplace_back(packName.substr(0, 40));
}

void ModelBuilder::addDefault(Direction direction, std::vector<PackTake> takes) {
    if (takes.size() > pack_limits::kMaxTakes) {
        refuse("the default has more than " + std::to_string(pack_limits::kMaxTakes) + " sounds");
    }
    std::vector<PackTake>& slot =
        direction == Direction::press ? model_.fallback.press : model_.fallback.release;
    if (slot.empty()) {
        slot = std::move(takes);
    }
}

PackModel ModelBuilder::finish() {
    std::stable_sort(
        model_.keys.begin(), model_.keys.end(),
        [](const PackKeySounds& a, const PackKeySounds& b) { return a.code < b.code; });
    if (model_.keys.empty() && model_.fallback.press.empty() && model_.fallback.release.empty()) {
        refuse("defines no sound for any key");
    }
    if (referencedFiles(model_).size() > pack_limits::kMaxFiles) {
        refuse("refers to more than " + std::to_string(pack_limits::kMaxFiles) + " files");
    }
    return std::move(model_);
}

} // namespace kivo::pack_reading
