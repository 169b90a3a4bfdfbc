#include "core/settings/SettingsSnapshot.h"

namespace kivo {

SettingsSnapshot& SettingsSnapshot::shared() {
    static SettingsSnapshot instance;
    return instance;
}

} // namespace kivo
