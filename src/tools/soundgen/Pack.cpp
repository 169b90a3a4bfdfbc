#include "Pack.h"

#include "DragSounds.h"
#include "KeySounds.h"
#include "MouseClicks.h"
#include "ScrollVoices.h"
#include "SwipeSounds.h"
#include "core/audio/library/SoundNames.h"

namespace kivo::soundgen {

SampleList renderPack(Warnings& warnings) {
    SampleList pack;
    renderScrollVoices(pack, warnings);
    renderKeySounds(pack, warnings);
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
    return pack;
}

} // namespace kivo::soundgen
