#pragma once

#include "core/ports/AudioOutput.h"
#include "core/ports/LogSink.h"

#include <memory>

namespace kivo {

// Which real output a session gets.
enum class SystemOutputKind { pipewire, pulse, sdl };
const char* toString(SystemOutputKind kind);

// True when a pulse server (PulseAudio, or PipeWire's pulse server) accepts a connection within
// `timeoutMs`. Called on the main thread at launch.
bool pulseServerAnswers(int timeoutMs = 1000);

// The output for this session, the first that answers: a native PipeWire stream (deactivated
// while paused), a libpulse stream on PulseAudio (corked while paused) — both pause at no cost
// and resume within a period —, else SDL2 audio (a pause closes its device). With no server at
// all it is the libpulse output, which keeps retrying every 0.5 s until one appears. `log`, when
// given, hears how the libpulse and PipeWire outputs' render threads were raised (RealtimeKit);
// SDL asks for its own thread itself.
std::unique_ptr<AudioOutput> makeSystemAudioOutput(int periodFrames = 128,
                                                   SystemOutputKind* chosen = nullptr,
                                                   LogSink* log = nullptr);

} // namespace kivo
