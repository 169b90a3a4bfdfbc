#include "app/quiet/OutputNotice.h"

#include <QCoreApplication>

namespace kivo {

QString bluetoothNoticeTitle() {
    return QCoreApplication::translate("OutputNotice", "Kivo plays on a Bluetooth device");
}

QString bluetoothNoticeText(const OutputDevice& device) {
    //: %1 is the name of the Bluetooth device, as the sound settings show it.
    return QCoreApplication::translate(
               "OutputNotice",
               "“%1” adds a delay of its own to every sound, often 100 to 200 ms, and no "
               "setting can remove it. Wired headphones or speakers sound at once.")
        .arg(QString::fromStdString(device.description));
}

void showBluetoothNoticeOnce(StatusItem* item, KeyValueStore& settingsFile, LogSink& log,
                             const OutputDevice& device) {
    const auto shown = settingsFile.readBool(kDidShowBluetoothNoticeKey);
    if (shown.lookup == KeyValueStore::Lookup::found && shown.value) {
        return;
    }
    if (item == nullptr || !item->isHosted()) {
        return;
    }
    item->showNotice(bluetoothNoticeTitle().toStdString(),
                     bluetoothNoticeText(device).toStdString());
    log.write("Bluetooth output \"" + device.name +
              "\": its own delay comes on top of every sound; told the user once.");
    if (const auto written = settingsFile.set(kDidShowBluetoothNoticeKey, true); !written) {
        log.write("Could not record that the Bluetooth notice was shown: " + written.error());
    }
}

} // namespace kivo
