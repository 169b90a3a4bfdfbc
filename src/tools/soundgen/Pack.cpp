#include "Pack.h"

#include "DragSounds.h"
#include "KeySounds.h"
#include "MouseClicks.h"
#include "ReleaseNames.h"
#include "ScrollVoices.h"
#include "SwipeSounds.h"
#include "core/audio/library/SoundNames.h"

namespace kivo::soundgen {

SampleList renderPack(Warnings& warnings) {
    SampleList pack;
    SampleList releases;
    renderScrollVoices(pack, warnings);
    renderKeySounds(pack, releases, warnings);
    renderMouseClicks(pack, warnings);
    renderDragSounds(pack, warnings);
    renderSwipeSounds(pack, warnings);

    const auto names = launchSampleList();
    if (pack.size() != names.size()) {
        warnings.push_back("rendered " + std::to_string(pack.size()) + " samples for " +
                           std::to_string(names.size()) + " launch names");
    }
    for (std::size_t i = 0; i < pack.size() && i < names.size(); ++i) {
        if (pack[i].name != names[i]) {
            warnings.push_back("sample " + std::to_string(i) + " is " + pack[i].name +
                               ", the launch list says " + std::string(names[i]));
        }
    }
    // One release per typing take, in the typing files' order.
    std::size_t r = 0;
    for (TypingProfile p : allCases<TypingProfile>()) {
        for (std::string_view press : allSampleNames(p)) {
            const std::string wanted = releaseSampleName(press);
            if (r >= releases.size() || releases[r].name != wanted) {
                warnings.push_back("release " + std::to_string(r) + " is not " + wanted);
            }
            ++r;
        }
    }
    if (r != releases.size()) {
        warnings.push_back("rendered " + std::to_string(releases.size()) + " releases for " +
                           std::to_string(r) + " typing takes");
    }
    pack.insert(pack.end(), releases.begin(), releases.end());
    return pack;
}

} // namespace kivo::soundgen
