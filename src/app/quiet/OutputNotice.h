#pragma once

// The one-time notice that the sound goes to a Bluetooth device: such a device adds a delay of
// its own (often 100–200 ms) to every sound, and no setting of Kivo's can remove it. Shown
// through the status item (a desktop notification) the first time it happens, and never again
// once the settings file records that it was shown ("didShowBluetoothNotice").
//
// Threads: main thread only.

#include "app/menu/StatusItem.h"
#include "core/model/OutputDevice.h"
#include "core/ports/KeyValueStore.h"
#include "core/ports/LogSink.h"

#include <QString>

namespace kivo {

inline constexpr const char* kDidShowBluetoothNoticeKey = "didShowBluetoothNotice";

// The notice's title and text for `device`, in the user's language.
QString bluetoothNoticeTitle();
QString bluetoothNoticeText(const OutputDevice& device);

// Shows the notice on `item` unless it was shown before, and records that it was. Without a
// status item that a tray shows nothing is shown or recorded (the next run tries again).
void showBluetoothNoticeOnce(StatusItem* item, KeyValueStore& settingsFile, LogSink& log,
                             const OutputDevice& device);

} // namespace kivo
