#include "platform/linux/audio/PulseDeviceList.h"

#include "platform/linux/audio/OutputForms.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace kivo {

namespace {

std::string_view property(const pa_proplist* list, const char* key) {
    const char* value = list != nullptr ? pa_proplist_gets(list, key) : nullptr;
    return value != nullptr ? value : "";
}

} // namespace

void PulseDeviceList::begin(pa_context* context) {
    end();
    context_ = context;
    pa_context_set_subscribe_callback(
        context_,
        [](pa_context* c, pa_subscription_event_type_t event, std::uint32_t index, void* self) {
            subscribeThunk(c, static_cast<int>(event), index, self);
        },
        this);
    const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK |
                                                          PA_SUBSCRIPTION_MASK_SERVER);
    if (pa_operation* op = pa_context_subscribe(context_, mask, nullptr, nullptr)) {
        pa_operation_unref(op);
    }
    if (pa_operation* op =
            pa_context_get_sink_info_list(context_, &PulseDeviceList::sinkListThunk, this)) {
        pending_.push_back(op);
    }
    askServer();
}

void PulseDeviceList::end() {
    for (pa_operation* op : pending_) {
        if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
            pa_operation_cancel(op);
        }
        pa_operation_unref(op);
    }
    pending_.clear();
    if (context_ != nullptr) {
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        context_ = nullptr;
    }
    sinks_.clear();
    defaultName_.clear();
    sinksKnown_ = false;
    serverKnown_ = false;
}

std::vector<OutputDevice> PulseDeviceList::devices() const {
    std::vector<OutputDevice> list;
    list.reserve(sinks_.size());
    for (const Sink& sink : sinks_) {
        list.push_back(sink.device);
    }
    return list;
}

std::string PulseDeviceList::nameOf(std::uint32_t index) const {
    for (const Sink& sink : sinks_) {
        if (sink.index == index) {
            return sink.device.name;
        }
    }
    return {};
}

void PulseDeviceList::askServer() {
    if (pa_operation* op =
            pa_context_get_server_info(context_, &PulseDeviceList::serverThunk, this)) {
        pending_.push_back(op);
    }
}

void PulseDeviceList::askSink(std::uint32_t index) {
    if (pa_operation* op =
            pa_context_get_sink_info_by_index(context_, index, &PulseDeviceList::sinkThunk, this)) {
        pending_.push_back(op);
    }
}

void PulseDeviceList::take(const pa_sink_info& info) {
    OutputDevice device;
    device.name = info.name != nullptr ? info.name : "";
    device.description = info.description != nullptr ? info.description : device.name;
    const std::string_view portType = info.active_port != nullptr
                                          ? pulsePortTypeName(info.active_port->type)
                                          : std::string_view("unknown");
    device.form = outputFormOf(portType, property(info.proplist, PA_PROP_DEVICE_FORM_FACTOR));
    device.bluetooth = isBluetoothDevice(property(info.proplist, PA_PROP_DEVICE_BUS),
                                         property(info.proplist, PA_PROP_DEVICE_API));
    const auto at = std::lower_bound(sinks_.begin(), sinks_.end(), info.index,
                                     [](const Sink& s, std::uint32_t i) { return s.index < i; });
    if (at != sinks_.end() && at->index == info.index) {
        at->device = std::move(device);
    } else {
        sinks_.insert(at, Sink{info.index, std::move(device)});
    }
}

void PulseDeviceList::drop(std::uint32_t index) {
    std::erase_if(sinks_, [index](const Sink& s) { return s.index == index; });
}

void PulseDeviceList::notify() {
    // Answered operations leave the list; the ones still running stay for end() to cancel.
    std::erase_if(pending_, [](pa_operation* op) {
        if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
            return false;
        }
        pa_operation_unref(op);
        return true;
    });
    if (known() && changed_) {
        changed_();
    }
}

void PulseDeviceList::subscribeThunk(pa_context* /*c*/, int event, std::uint32_t index,
                                     void* self) {
    auto* list = static_cast<PulseDeviceList*>(self);
    const int facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const int type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        list->askServer(); // the default sink may have changed
    } else if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
        if (type == PA_SUBSCRIPTION_EVENT_REMOVE) {
            list->drop(index);
            list->notify();
        } else {
            list->askSink(index); // new, or changed (its active port, its properties)
        }
    }
}

void PulseDeviceList::sinkListThunk(pa_context* /*c*/, const pa_sink_info* info, int eol,
                                    void* self) {
    auto* list = static_cast<PulseDeviceList*>(self);
    if (eol == 0 && info != nullptr) {
        list->take(*info);
        return;
    }
    list->sinksKnown_ = true; // the end of the list, or a failed query: what came is what is
    list->notify();
}

void PulseDeviceList::sinkThunk(pa_context* /*c*/, const pa_sink_info* info, int eol, void* self) {
    auto* list = static_cast<PulseDeviceList*>(self);
    if (eol == 0 && info != nullptr) {
        list->take(*info);
        return;
    }
    list->notify(); // a sink gone before its answer came gives no entry: nothing to add
}

void PulseDeviceList::serverThunk(pa_context* /*c*/, const pa_server_info* info, void* self) {
    auto* list = static_cast<PulseDeviceList*>(self);
    list->defaultName_ =
        info != nullptr && info->default_sink_name != nullptr ? info->default_sink_name : "";
    list->serverKnown_ = true;
    list->notify();
}

} // namespace kivo
