// Guards the write at the press (a new sound overwrites the frames a server already queued,
// from just ahead of its read position) against the faults it invites: a sound placed behind
// the queue after all, an overwrite that lands into frames already heard, and an overwrite out
// of step with what was queued, which cuts or doubles a sound that was already playing, or
// brings back one that had finished. The server is a model of libpulse's queue: frames by
// index, a write position a write may start before, and a read position the sink advances.
// What it plays must equal, sample for sample, a straight render of the same sounds started
// at the frames the overwrites landed on.
#include "core/audio/engine/AudioEngine.h"
#include "core/audio/engine/OfflineAudioOutput.h"
#include "platform/linux/audio/QueueWriter.h"
#include "support/kivo_test/Fakes.h"
#include "unit/core/audio/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace kivo {
namespace {

constexpr std::size_t kQueue = 1024;   // frames the server keeps queued (its target length)
constexpr std::size_t kSinkChunk = 64; // frames the sink takes at a time
constexpr std::size_t kMargin = 16;    // frames past the read position left alone
constexpr std::size_t kHistory = 2048; // frames the engine can go back
constexpr std::size_t kVoices = 4;

// A server's queue for one stream, and the output that writes to it the way PulseAudioOutput
// does: requests are appended, a queued change is written over the queue.
class ModelServer final : public AudioOutput, public QueueSink {
public:
    void attach(AudioRenderSource& source, EventHandler /*handler*/) override {
        writer.emplace(source, kHistory);
    }
    Result<void> start() override { return {}; }
    bool resume() override { return true; }
    void pause() override {}
    void close() override {}
    bool isRunning() const override { return true; }
    AudioStreamFormat format() const override { return {}; }
    void changesQueued() noexcept override { ++changes; }

    float* beginWrite(std::size_t& frames) override {
        room_.assign(frames * kEngineChannels, 0.0F);
        return room_.data();
    }
    void commitWrite(std::size_t frames, std::size_t back) override {
        if (back > write_ || write_ - back < read_) {
            ++writesIntoHeard; // the sink already took those frames: too late to change them
            return;
        }
        const std::size_t at = write_ - back;
        stream_.resize(std::max(stream_.size(), (at + frames) * kEngineChannels), 0.0F);
        std::copy(room_.begin(), room_.begin() + static_cast<std::ptrdiff_t>(frames * 2),
                  stream_.begin() + static_cast<std::ptrdiff_t>(at * kEngineChannels));
        write_ = at + frames;
    }

    // The sink takes a chunk; the server asks for what its queue lacks.
    void runChunk() {
        read_ += kSinkChunk;
        if (write_ - read_ < kQueue) {
            writer->append(*this, kQueue - (write_ - read_));
        }
    }
    // A change was queued: written over the queue from the read position plus the margin.
    // Returns the frame it took effect at.
    std::size_t rewriteNow() {
        const std::size_t from = read_ + kMargin;
        const std::size_t end = write_;
        const std::size_t back = writer->rewrite(*this, end > from ? end - from : 0, 0);
        return end - back;
    }
    std::size_t read() const { return read_; }
    // The left channel of what the sink took.
    std::vector<float> heard() const {
        std::vector<float> left(read_);
        for (std::size_t i = 0; i < read_; ++i) {
            left[i] = stream_[i * kEngineChannels];
        }
        return left;
    }

    std::optional<QueueWriter> writer;
    int writesIntoHeard = 0;
    int changes = 0;

private:
    std::vector<float> stream_; // every frame ever queued, interleaved, by stream index
    std::vector<float> room_;
    std::size_t write_ = 0;
    std::size_t read_ = 0;
};

struct Press {
    std::size_t atRead; // the sink has taken this many frames when it comes
    std::size_t voice;
    const AudioBuffer* buffer; // null: stop the voice, or set its volume
    bool loops = false;
    float volume = -1.0F; // a volume step instead (a fade), when not negative
    float rate = 1.0F;    // the playback rate of its buffer
};

void apply(const Press& press, const std::vector<PlayerNode*>& voices) {
    PlayerNode& node = *voices[press.voice];
    if (press.volume >= 0.0F) {
        node.setVolume(press.volume);
    } else if (press.buffer == nullptr) {
        node.stop();
    } else {
        node.play();
        ASSERT_TRUE(node.scheduleBuffer(*press.buffer, press.loops, std::nullopt, press.rate));
    }
}

std::vector<PlayerNode*> makeVoices(AudioEngine& engine) {
    MixerNode& mixer = engine.createMixer();
    std::vector<PlayerNode*> voices;
    for (std::size_t i = 0; i < kVoices; ++i) {
        voices.push_back(&engine.createPlayer(mixer));
    }
    return voices;
}

struct Case {
    const char* name;
    std::vector<Press> presses;
};

// Every frame differs from its neighbours, so a shift of one frame shows.
const AudioBuffer* longSound() {
    static const AudioBuffer* buffer = test::ramp(6000, 0.001F, 0.00005F);
    return buffer;
}
const AudioBuffer* shortSound() {
    static const AudioBuffer* buffer = test::ramp(300, -0.2F, 0.0007F);
    return buffer;
}
const AudioBuffer* loudSound() {
    // Falling, so the limiter is releasing where the overwrites begin.
    static const AudioBuffer* buffer = test::ramp(3000, 0.8F, -0.00025F);
    return buffer;
}

std::vector<Case> cases() {
    return {
        {"a second sound while a long one plays", {{0, 0, longSound()}, {2000, 1, shortSound()}}},
        {"a sound queued on a voice still sounding",
         {{0, 0, longSound()}, {1000, 0, shortSound()}}},
        {"two sounds within one chunk",
         {{0, 0, longSound()}, {3000, 1, shortSound()}, {3000, 2, longSound()}}},
        // The first short sound ends inside the span the second press goes back over.
        {"a sound that finished in the span comes back whole, once",
         {{0, 0, longSound()}, {500, 1, shortSound()}, {704, 2, shortSound()}}},
        // The third sound comes while the limiter recovers from the first two: its gain there
        // carries over from the frames before.
        {"a sound while the limiter recovers from a loud chord",
         {{0, 0, loudSound()}, {640, 1, loudSound()}, {1280, 2, shortSound()}}},
        // Read between samples: a rewind must bring each back to its exact read position.
        {"sounds at other rates",
         {{0, 0, longSound(), false, -1.0F, 1.031F},
          {900, 1, shortSound(), false, -1.0F, 0.947F},
          {1100, 0, shortSound(), false, -1.0F, 1.2F}}},
        {"a loop faded and stopped",
         {{0, 3, shortSound(), true},
          {1200, 3, nullptr, false, 0.5F},
          {1500, 3, nullptr, false, 0.25F},
          {2500, 3, nullptr},
          {2600, 1, shortSound()}}},
    };
}

TEST(QueueWriter, EachSoundStartsJustAheadOfTheReadPositionNothingCutOrDoubled) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        test::CapturingLog log;
        ModelServer server;
        AudioEngine engine(server, log);
        const std::vector<PlayerNode*> voices = makeVoices(engine);
        ASSERT_TRUE(engine.start());
        server.writer->render(server, kQueue); // the new stream's first request

        std::vector<std::size_t> landed;
        constexpr std::size_t kLength = 9000;
        for (const Press& press : c.presses) {
            while (server.read() < press.atRead) {
                server.runChunk();
            }
            const int changesBefore = server.changes;
            apply(press, voices);
            EXPECT_GT(server.changes, changesBefore) << "the output is told of the change";
            const std::size_t at = server.rewriteNow();
            // Just ahead of the read position: past the margin, and not behind the queue.
            EXPECT_GE(at, server.read() + kMargin);
            EXPECT_LT(at, server.read() + kMargin + AudioEngine::kHistoryStep)
                << "placed behind the queued frames";
            landed.push_back(at);
        }
        while (server.read() < kLength) {
            server.runChunk();
        }
        EXPECT_EQ(server.writesIntoHeard, 0);

        // The same sounds, each started at the frame its overwrite landed on, rendered straight.
        test::CapturingLog referenceLog;
        OfflineAudioOutput reference;
        AudioEngine straight(reference, referenceLog);
        const std::vector<PlayerNode*> straightVoices = makeVoices(straight);
        ASSERT_TRUE(straight.start());
        std::vector<float> expected;
        for (std::size_t i = 0; i < c.presses.size(); ++i) {
            const std::vector<float> part = reference.pull(landed[i] - expected.size());
            expected.insert(expected.end(), part.begin(), part.end());
            apply(c.presses[i], straightVoices);
        }
        const std::vector<float> rest = reference.pull(server.read() - expected.size());
        expected.insert(expected.end(), rest.begin(), rest.end());

        const std::vector<float> heard = server.heard();
        ASSERT_EQ(heard.size(), expected.size());
        std::size_t firstDifference = heard.size();
        for (std::size_t i = 0; i < heard.size(); ++i) {
            if (heard[i] != expected[i]) {
                firstDifference = i;
                break;
            }
        }
        EXPECT_EQ(firstDifference, heard.size())
            << "heard " << heard[std::min(firstDifference, heard.size() - 1)] << ", expected "
            << expected[std::min(firstDifference, heard.size() - 1)];
    }
}

TEST(QueueWriter, AFinishedSoundCountsAsQueuedUntilNoRewindCanBringItBack) {
    test::CapturingLog log;
    ModelServer server;
    AudioEngine engine(server, log);
    const std::vector<PlayerNode*> voices = makeVoices(engine);
    ASSERT_TRUE(engine.start());
    apply({0, 0, shortSound()}, voices);
    server.writer->render(server, kQueue); // the 300-frame sound is rendered whole
    EXPECT_EQ(voices[0]->queuedBuffers(), 1U) << "a rewind could still bring it back";
    while (server.read() < kHistory + 2 * kQueue) {
        server.runChunk();
    }
    EXPECT_EQ(voices[0]->queuedBuffers(), 0U);
}

TEST(QueueWriter, WithoutHistoryToGoBackTheChangeIsTakenUpAtTheEndOfTheQueue) {
    test::CapturingLog log;
    ModelServer server;
    AudioEngine engine(server, log);
    const std::vector<PlayerNode*> voices = makeVoices(engine);
    ASSERT_TRUE(engine.start());
    server.writer->render(server, kQueue);
    // Fewer frames past the margin than one history step: nothing to go back over.
    apply({0, 1, shortSound()}, voices);
    EXPECT_EQ(server.writer->rewrite(server, AudioEngine::kHistoryStep - 1, 64), 0U);
    EXPECT_EQ(voices[1]->queuedBuffers(), 1U);
    EXPECT_EQ(server.writesIntoHeard, 0);
}

} // namespace
} // namespace kivo
