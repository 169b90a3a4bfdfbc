// Scroll detents are heard up to 30 times a second, so every voice is under 60 ms with almost
// all of its energy in the first 25 ms; each one's modes and noise follow its subtitle.
#include "ScrollVoices.h"

#include "Levelling.h"
#include "Strike.h"
#include "core/audio/library/SoundNames.h"

namespace kivo::soundgen {

namespace {

struct VoiceRecipe {
    Voice voice;
    OneShot sound;
    double targetLufs;
};

using NS = NoiseShape;

std::vector<VoiceRecipe> recipes() {
    return {
        // "Deep woody klonk": low wooden modes, a dull knock of low-passed noise.
        {Voice::wub,
         {60.0,
          {{0.0,
            1.0,
            1.0,
            {{190, 1.0, 7.0}, {430, 0.7, 5.0}, {780, 0.45, 3.5}, {1400, 0.2, 2.2}},
            {{NS::lowPass, 0.35, 2.0, 1500}}}},
          0.4,
          1.25},
         -31.0},
        // "Sharp vinyl tick": high, fast modes and a spit of differentiated noise.
        {Voice::vyl,
         {20.0,
          {{0.0,
            1.0,
            1.0,
            {{4200, 1.0, 2.0}, {6100, 0.6, 1.5}, {8300, 0.35, 1.0}},
            {{NS::difference, 0.5, 0.6}}}},
          0.1,
          1.4},
         -31.0},
        // "Rounded blip": an almost pure tone with a soft edge.
        {Voice::glu,
         {40.0, {{0.0, 1.0, 1.0, {{1150, 1.0, 4.5}, {2300, 0.15, 2.5}}, {}}}, 1.0, 1.1},
         -31.0},
        // "Small crisp dib": small bright plastic body, a short band of noise at 5 kHz.
        {Voice::dib,
         {22.0,
          {{0.0,
            1.0,
            1.0,
            {{2700, 1.0, 2.4}, {3950, 0.6, 1.7}, {5600, 0.35, 1.1}},
            {{NS::bandPass, 0.35, 0.7, 5000, 1.5}}}},
          0.15,
          1.3},
         -31.0},
        // "Low plosive thunk": a low body whose pitch sags into place, a puff of low noise.
        {Voice::plo,
         {55.0,
          {{0.0,
            1.0,
            1.0,
            {{130, 1.0, 7.0}, {300, 0.4, 5.0}},
            {{NS::lowPass, 0.6, 3.5, 600}},
            {1.7, 6.0}}},
          0.8,
          1.25},
         -31.0},
        // "Toothy mechanical tock": a tooth that strikes twice 1.6 ms apart, like a ratchet.
        {Voice::tok,
         {30.0,
          {{0.0,
            1.0,
            1.0,
            {{1900, 1.0, 2.6}, {3100, 0.6, 1.8}, {4700, 0.35, 1.2}},
            {{NS::bandPass, 0.4, 0.8, 3000, 2.0}}},
           {1.6,
            0.6,
            1.0,
            {{1900, 1.0, 2.6}, {3100, 0.6, 1.8}, {4700, 0.35, 1.2}},
            {{NS::bandPass, 0.4, 0.8, 3000, 2.0}}}},
          0.2,
          1.3},
         -31.0},
        // "Rubbery detent": heavily damped mid modes, little noise.
        {Voice::rub,
         {32.0,
          {{0.0, 1.0, 1.0, {{620, 1.0, 3.0}, {1350, 0.35, 1.5}}, {{NS::lowPass, 0.25, 1.5, 1200}}}},
          0.8,
          1.2},
         -31.0},
        // "Soft felt tap": mostly muffled noise over one weak mode, slow edge.
        {Voice::fel,
         {32.0, {{0.0, 1.0, 1.0, {{850, 0.6, 2.5}}, {{NS::lowPass, 1.0, 3.0, 1100}}}}, 1.5, 1.15},
         -34.0},
        // "Pillowy thud": low modes and low noise behind a 2 ms edge.
        {Voice::pil,
         {60.0,
          {{0.0, 1.0, 1.0, {{140, 1.0, 7.0}, {310, 0.45, 4.5}}, {{NS::lowPass, 0.5, 5.0, 400}}}},
          2.0,
          1.15},
         -31.0},
        // "Muted gentle tick": a small tick with its top rolled off.
        {Voice::mut,
         {20.0,
          {{0.0, 1.0, 1.0, {{2200, 1.0, 1.8}, {3300, 0.5, 1.2}}, {{NS::lowPass, 0.2, 0.6, 3500}}}},
          0.5,
          1.2},
         -34.0},
    };
}

} // namespace

OneShot voiceRecipe(Voice voice) {
    for (const VoiceRecipe& recipe : recipes()) {
        if (recipe.voice == voice) {
            return recipe.sound;
        }
    }
    return recipes().front().sound;
}

void renderScrollVoices(SampleList& out, Warnings& /*warnings*/) {
    for (const VoiceRecipe& recipe : recipes()) {
        const std::string name(sampleName(recipe.voice));
        NoiseSource noise(seedFor(name.c_str(), 0));
        out.push_back({name, levelAndQuantise(renderOneShot(recipe.sound, noise), recipe.targetLufs,
                                              LoudnessMeasure::m400)});
    }
}

} // namespace kivo::soundgen
