// Guards the hand-over of a selected pack to the typing sounds: the key plays the pack's sound,
// the pack's default, then the built-in profile; a missing or broken pack falls back to the
// built-in profile with one log line; the previous set keeps playing until the new one is in
// the cache; and `typingPack`, a settings row outside the snapshot, is stored without touching
// the snapshot and kept by Restore Defaults.
#include "PackFixtures.h"
#include "core/feedback/InteractionController.h"
#include "core/settings/AppSettings.h"
#include "core/soundpack/TypingPackSelection.h"
#include "support/kivo_test/InMemoryKeyValueStore.h"
#include "unit/core/feedback/FeedbackRig.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <chrono>
#include <map>

namespace kivo {
namespace {

using test::TempDir;

class MapCache final : public SampleCache {
public:
    bool contains(std::string_view name) override { return buffers.count(std::string(name)) > 0; }
    void store(std::string_view name, PcmBuffer buffer) override {
        buffers.insert_or_assign(std::string(name), toAudioBuffer(std::move(buffer)));
    }
    void storeAll(NamedBuffers named) override {
        ++storeAlls;
        for (auto& [name, buffer] : named) {
            buffers.insert_or_assign(std::move(name), std::move(buffer));
        }
    }
    void removeAll(std::string_view prefix) override {
        std::erase_if(buffers, [&](const auto& entry) { return entry.first.starts_with(prefix); });
    }
    std::map<std::string, std::shared_ptr<const AudioBuffer>> buffers;
    int storeAlls = 0; // one per pack decoded
};

struct LoaderRig {
    TempDir packs;
    MapCache cache;
    TypingPackSelection selection;
    test::CapturingLog log;
    TypingPackLoader loader{packs.path(), cache, selection, log, TypingPackLoader::Mode::inlined};
};

TEST(TypingPackLoader, SelectingAPackStoresItsSoundsThenPublishesItsKeys) {
    LoaderRig rig;
    test::writeSinglePack(rig.packs.path() / "tiny");
    rig.loader.select("tiny");
    const PackKeyMap* keys = rig.selection.current();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->nameFor(KEY_SPACE), "pack/tiny/1/2"); // numbered in key-code order
    for (const KeyCode key : {KEY_A, KEY_SPACE, KEY_ENTER}) {
        EXPECT_TRUE(rig.cache.contains(keys->nameFor(key))) << key;
    }
    EXPECT_EQ(rig.log.lines(),
              std::vector<std::string>{"[Purlo] Sound pack \"tiny\" ready: 3 sounds."});

    rig.loader.select("");
    EXPECT_EQ(rig.selection.current(), nullptr);
    EXPECT_EQ(rig.log.lines().size(), 1U); // the built-in profile needs no line
}

TEST(TypingPackLoader, AMissingOrBrokenPackFallsBackWithOneLine) {
    LoaderRig rig;
    test::writeSinglePack(rig.packs.path() / "tiny");
    rig.loader.select("tiny");
    ASSERT_NE(rig.selection.current(), nullptr);

    std::filesystem::remove_all(rig.packs.path() / "tiny");
    rig.loader.select("tiny"); // as at the next launch, or a reselection
    EXPECT_EQ(rig.selection.current(), nullptr);
    ASSERT_EQ(rig.log.lines().size(), 2U);
    EXPECT_EQ(rig.log.lines()[1], "[Purlo] Sound pack \"tiny\" not found — built-in profile used.");

    // One missing file: the pack plays without it, and says so once.
    test::writeMultiPack(rig.packs.path() / "broken");
    std::filesystem::remove(rig.packs.path() / "broken" / "a.wav");
    rig.loader.select("broken");
    ASSERT_NE(rig.selection.current(), nullptr);
    const auto lines = rig.log.lines();
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[lines.size() - 2],
              "[Purlo] Sound pack \"broken\" skips a.wav: missing (key 30).");
    EXPECT_EQ(lines.back(), "[Purlo] Sound pack \"broken\" ready: 2 sounds.");
    // Every file missing: nothing to play, refused.
    std::filesystem::remove(rig.packs.path() / "broken" / "sub" / "back.wav");
    std::filesystem::remove(rig.packs.path() / "broken" / "default.wav");
    rig.loader.select("broken");
    EXPECT_EQ(rig.selection.current(), nullptr);
    EXPECT_EQ(rig.log.lines().back(),
              "[Purlo] Sound pack \"broken\" refused (default.wav: missing) — "
              "built-in profile used.");
    rig.loader.select("../tiny"); // never a path
    EXPECT_EQ(rig.log.lines().back(),
              "[Purlo] Sound pack \"../tiny\" not found — built-in profile used.");
}

TEST(TypingPackLoader, ARecheckFallsBackOnceForARemovedPackAndReloadsItsReturn) {
    LoaderRig rig;
    test::writeSinglePack(rig.packs.path() / "tiny");
    test::writeSinglePack(rig.packs.path() / "other");
    rig.loader.select("tiny");
    ASSERT_NE(rig.selection.current(), nullptr);
    const std::string notFound = "[Purlo] Sound pack \"tiny\" not found — built-in profile used.";

    std::filesystem::remove_all(rig.packs.path() / "other"); // another pack: nothing happens
    rig.loader.recheck();
    EXPECT_NE(rig.selection.current(), nullptr);
    EXPECT_EQ(rig.log.lines().size(), 1U);

    std::filesystem::remove_all(rig.packs.path() / "tiny");
    rig.loader.recheck();
    EXPECT_EQ(rig.selection.current(), nullptr);
    ASSERT_EQ(rig.log.lines().size(), 2U);
    EXPECT_EQ(rig.log.lines()[1], notFound);
    rig.loader.recheck(); // still gone: no second line
    EXPECT_EQ(rig.log.lines().size(), 2U);

    test::writeSinglePack(rig.packs.path() / "tiny"); // imported again
    rig.loader.recheck();
    EXPECT_NE(rig.selection.current(), nullptr);
    EXPECT_EQ(rig.log.lines().back(), "[Purlo] Sound pack \"tiny\" ready: 3 sounds.");

    rig.loader.select("");
    std::filesystem::remove_all(rig.packs.path() / "tiny");
    rig.loader.recheck(); // the built-in profile never falls back
    EXPECT_EQ(rig.log.lines().size(), 3U);
}

TEST(TypingPackLoader, SwitchingBackToAnUnchangedPackDecodesNothingKeepsTwoAtMost) {
    LoaderRig rig;
    test::writeSinglePack(rig.packs.path() / "one");
    test::writeMultiPack(rig.packs.path() / "two");
    test::writeSinglePack(rig.packs.path() / "three");
    const auto namesOf = [&](const std::string& prefix) {
        std::size_t n = 0;
        for (const auto& [name, buffer] : rig.cache.buffers) {
            n += name.starts_with(prefix) ? 1 : 0;
        }
        return n;
    };

    rig.loader.select("one");
    const PackKeyMap* oneKeys = rig.selection.current();
    rig.loader.select("two");
    for (int i = 0; i < 5; ++i) {
        rig.loader.select("one");
        rig.loader.select("two");
    }
    EXPECT_EQ(rig.cache.storeAlls, 2); // each decoded once
    rig.loader.select("one");
    EXPECT_EQ(rig.selection.current(), oneKeys); // the same map, not a new copy
    EXPECT_EQ(rig.loader.loadedPacks(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(rig.log.lines().back(), "[Purlo] Sound pack \"one\" ready: 3 sounds.");

    // A third pack pushes out the least recent; a switch back to that one decodes it again.
    rig.loader.select("three");
    EXPECT_EQ(rig.loader.loadedPacks(), (std::vector<std::string>{"three", "one"}));
    EXPECT_EQ(namesOf("pack/two/"), 0U);
    EXPECT_EQ(rig.cache.buffers.size(), 6U);
    rig.loader.select("two");
    EXPECT_EQ(rig.cache.storeAlls, 4);

    // The built-in profile keeps the last pack loaded, for a switch back.
    rig.loader.select("");
    rig.loader.select("two");
    EXPECT_EQ(rig.cache.storeAlls, 4);
}

TEST(TypingPackLoader, APackWhoseFilesChangedIsReadAgainItsOldSoundsLeaveTheCache) {
    LoaderRig rig;
    const auto folder = rig.packs.path() / "tiny";
    test::writeSinglePack(folder);
    rig.loader.select("tiny");
    ASSERT_EQ(rig.cache.buffers.count("pack/tiny/1/0"), 1U);

    // Rewritten (as an import over it does): louder slices, a later modification time.
    std::vector<float> louder = test::threeLevelSprite();
    for (float& sample : louder) {
        sample *= 1.5F;
    }
    test::writeSoundFile(folder / "sound.wav", {}, louder);
    std::filesystem::last_write_time(folder / "sound.wav",
                                     std::filesystem::last_write_time(folder / "config.json") +
                                         std::chrono::seconds(2));
    rig.loader.select("tiny");
    EXPECT_EQ(rig.cache.storeAlls, 2);
    EXPECT_EQ(rig.cache.buffers.count("pack/tiny/1/0"), 0U); // the old load's names are gone
    const PackKeyMap* keys = rig.selection.current();
    ASSERT_NE(keys, nullptr);
    const auto& spaceSound = rig.cache.buffers.at(std::string(keys->nameFor(KEY_SPACE)));
    EXPECT_NEAR(spaceSound->sample(spaceSound->frameLength() / 2), 0.6F, 1e-3F);
}

TEST(TypingPackLoader, BackgroundLoadKeepsThePreviousSetUntilTheNewOneIsReady) {
    TempDir packs;
    test::writeSinglePack(packs.path() / "tiny");
    MapCache cache;
    TypingPackSelection selection;
    test::CapturingLog log;
    TypingPackLoader loader(packs.path(), cache, selection, log,
                            TypingPackLoader::Mode::background);
    loader.select("tiny");
    // Whatever the worker has done so far, a published map only names sounds already cached.
    if (const PackKeyMap* keys = selection.current()) {
        EXPECT_TRUE(cache.contains(keys->nameFor(KEY_A)));
    }
    loader.waitUntilSettled();
    ASSERT_NE(selection.current(), nullptr);
    EXPECT_TRUE(cache.contains(selection.current()->nameFor(KEY_SPACE)));

    // Back to the built-in profile right behind a new load: the later choice wins.
    loader.select("tiny");
    loader.select("");
    loader.waitUntilSettled();
    EXPECT_EQ(selection.current(), nullptr);
}

TEST(InteractionControllerWithPack, PlaysThePackSoundThenItsDefaultThenTheProfile) {
    test::FeedbackRig rig;
    Random random(7);
    TypingPackSelection selection;
    InteractionController controller(rig.player, rig.haptics, rig.settings, random, &selection);
    auto keyDown = [](KeyCode code) { return InteractionEvent::keyDown(code, false); };

    controller.handle(keyDown(KEY_SPACE)); // nothing selected: the profile
    auto keys = std::make_shared<PackKeyMap>();
    keys->press[KEY_SPACE] = {"pack/p/space"};
    keys->defaultPress = {"pack/p/default"};
    selection.publish(std::move(keys));
    controller.handle(keyDown(KEY_SPACE));
    controller.handle(keyDown(KEY_A));
    controller.handle(InteractionEvent::specialKeyDown());
    auto noDefault = std::make_shared<PackKeyMap>();
    noDefault->press[KEY_SPACE] = {"pack/q/space"};
    selection.publish(std::move(noDefault));
    controller.handle(keyDown(KEY_A));

    const auto plays = rig.player.plays();
    ASSERT_EQ(plays.size(), 5U);
    EXPECT_EQ(plays[0].name.rfind("space_modern_", 0), 0U) << plays[0].name;
    EXPECT_EQ(plays[1].name, "pack/p/space");
    EXPECT_EQ(plays[2].name, "pack/p/default");
    EXPECT_EQ(plays[3].name, "pack/p/default");
    EXPECT_EQ(plays[4].name.rfind("key_modern_", 0), 0U) << plays[4].name;
    for (const auto& play : plays) {
        EXPECT_EQ(play.category, SoundCategory::typing);
        EXPECT_EQ(play.volume, static_cast<float>(rig.settings.read().typingVolume));
    }
}

TEST(InteractionControllerWithPack, PicksOneOfAKeysTakesPerPressAndEachOfThemPlays) {
    test::FeedbackRig rig;
    Random random(7);
    TypingPackSelection selection;
    InteractionController controller(rig.player, rig.haptics, rig.settings, random, &selection);
    auto keys = std::make_shared<PackKeyMap>();
    keys->press[KEY_A] = {"pack/p/a1", "pack/p/a2", "pack/p/a3"};
    keys->defaultPress = {"pack/p/d1", "pack/p/d2"};
    selection.publish(std::move(keys));
    for (int i = 0; i < 60; ++i) {
        controller.handle(InteractionEvent::keyDown(i % 2 == 0 ? KEY_A : KEY_S, false));
    }
    std::map<std::string, int> counts;
    for (const auto& play : rig.player.plays()) {
        ++counts[play.name];
    }
    // A's three takes and the default's two, each heard, and nothing else.
    ASSERT_EQ(counts.size(), 5U);
    for (const char* name : {"pack/p/a1", "pack/p/a2", "pack/p/a3", "pack/p/d1", "pack/p/d2"}) {
        EXPECT_GE(counts[name], 3) << name;
    }
}

TEST(TypingPackSetting, IsStoredUnderItsKeyWithoutASnapshotRefresh) {
    test::FakeClock clock;
    test::ManualMainQueue queue{clock};
    test::InMemoryKeyValueStore store;
    SettingsSnapshot snapshot;
    test::CapturingLog log;
    store.persist("typingPack", std::string("nk-cream"));
    auto settings = std::make_unique<AppSettings>(store, queue, snapshot, log);
    EXPECT_EQ(settings->typingPack(), "nk-cream");
    queue.drain();
    const SoundSettings before = snapshot.read();

    std::vector<std::string> seen;
    auto subscription =
        settings->typingPackChanges([&](const std::string& id) { seen.push_back(id); });
    settings->typingPack("");
    EXPECT_EQ(store.persisted("typingPack"), StoredValue(std::string()));
    EXPECT_EQ(queue.drain(), 0); // no snapshot refresh: nothing in the snapshot changed
    EXPECT_EQ(snapshot.read(), before);
    EXPECT_EQ(seen, (std::vector<std::string>{"nk-cream", ""}));

    settings->typingPack("nk-cream");
    store.clearWrites();
    settings->restoreDefaults(); // the pack is Kept: it stays as chosen
    const auto restored =
        std::count_if(settingInfos().begin(), settingInfos().end(),
                      [](const SettingInfo& info) { return info.restoredByDefaults; });
    EXPECT_EQ(store.writes().size(), static_cast<std::size_t>(restored));
    for (const auto& write : store.writes()) {
        EXPECT_NE(write.key, "typingPack");
    }
    EXPECT_EQ(settings->typingPack(), "nk-cream");
    // An unreadable stored value (not a string) loads the built-in profile, with the line
    // every unreadable setting gets.
    store.persist("typingPack", std::int64_t{3});
    EXPECT_EQ(AppSettings(store, queue, snapshot, log).typingPack(), "");
    EXPECT_TRUE(log.contains("[Purlo] Setting \"typingPack\" holds a value that cannot be read — "
                             "using \"\"; the stored value is kept until the setting is changed."));
}

} // namespace
} // namespace kivo
