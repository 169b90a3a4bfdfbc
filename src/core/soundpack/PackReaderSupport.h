#pragma once

// What the pack format readers share (PackReaders.h): the refusal they throw inside their own
// file, the checks of a file name and of a slice, `{1-5}` ranges in file names, and the builder
// that collects a model's keys and enforces PackModel.h's rules once for every format.
// Internal to core/soundpack.

#include "core/soundpack/PackModel.h"
#include "core/util/Result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::pack_reading {

// A refused description: thrown inside a reader, caught where it returns its Result.
struct Refusal {
    std::string reason;
};
[[noreturn]] void refuse(std::string reason);

// `name` when it stays inside the pack (isSafePackFileName), else a refusal naming `where`.
std::string checkedFileName(std::string_view name, std::string_view where);

// A slice of `startMs` lasting `durationMs`, checked: finite, start ≥ 0, duration > 0 and
// within kMaxSliceMs, start within the longest sound a pack may hold.
PackSlice checkedSlice(double startMs, double durationMs, std::string_view where);

// The file names `name` stands for: itself, or — when it holds one `{A-B}` range of decimal
// numbers — one name per number from A to B ("key{1-3}.wav" → key1.wav, key2.wav, key3.wav;
// "{01-03}" keeps the width). Each checked as a file name; more than kMaxTakes is refused.
std::vector<std::string> expandFileRange(std::string_view name, std::string_view where);

// A number as a reason text shows it: whole numbers as written, absurd ones in exponent form.
std::string numberText(double value);

enum class Direction { press, release };

class ModelBuilder {
public:
    explicit ModelBuilder(PackInfo info);

    // Takes for the key `code` in one direction, as the pack names it. The first takes given
    // for a key and direction hold; a later entry for the same key (another spelling of the
    // same code) is ignored. Empty `takes` give nothing.
    void addKey(KeyCode code, std::string_view packName, Direction direction,
                std::vector<PackTake> takes);
    // A key name or code of the pack that no key here has.
    void addUnmatched(std::string_view packName);
    void addDefault(Direction direction, std::vector<PackTake> takes);
    void setOptions(PackOptions options) { model_.options = options; }

    // Counts one key entry of the description against kMaxDefines.
    void countEntry();

    // The model: keys ascending, each with a take; refused when it has no take at all or
    // refers to more than kMaxFiles files.
    PackModel finish();

private:
    PackModel model_;
    std::size_t entries_ = 0;
};

} // namespace kivo::pack_reading
