#pragma once

// What Kivo reads from the PipeWire pieces that describe a sink: a device's active route (the
// port a card plays through now, with its "port.type": "headphones", "speaker", ...) and the
// "default" metadata's sink ({"name": "..."}). Pure parsing of SPA pods and JSON, no
// connection, so the unit suite checks it with pods and texts of its own.
//
// Threads: pure functions, callable anywhere.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct spa_pod;

namespace kivo {

struct PipeWireRoute {
    std::uint32_t device = 0; // the card's device index (a node's "card.profile.device")
    bool output = false;      // a playback route
    std::string portType;     // its info's "port.type"; "" when it has none
};

// A SPA_PARAM_Route object; no value for anything else or a pod that does not parse.
std::optional<PipeWireRoute> parseRoute(const spa_pod* param);

// The name in a "default.audio.sink" value ({"name":"alsa_output..."}); "" when there is none.
std::string defaultSinkName(std::string_view json);

} // namespace kivo
