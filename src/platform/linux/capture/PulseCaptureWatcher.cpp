#include "PulseCaptureWatcher.h"

#include <pulse/glib-mainloop.h>
#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace kivo {

namespace {

constexpr pa_usec_t kRetryMicroseconds = 2'000'000;

PulseCaptureWatcher& self(void* userdata) {
    return *static_cast<PulseCaptureWatcher*>(userdata);
}

void onContext(pa_context*, void* userdata) {
    self(userdata).contextChanged();
}

void onEvent(pa_context*, pa_subscription_event_type_t, std::uint32_t, void* userdata) {
    self(userdata).subscriptionEvent();
}

void onSource(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    if (eol != 0) {
        self(userdata).sourcesDone();
    } else if (info != nullptr) {
        self(userdata).sourceListed(info->index, info->monitor_of_sink != PA_INVALID_INDEX);
    }
}

// This process's own streams: its id as the client library put it in the stream's properties.
bool fromThisProcess(const pa_proplist* properties) {
    const char* pid = pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID);
    return pid != nullptr && std::strtol(pid, nullptr, 10) == static_cast<long>(::getpid());
}

void onOutput(pa_context*, const pa_source_output_info* info, int eol, void* userdata) {
    if (eol != 0) {
        self(userdata).outputsDone();
    } else if (info != nullptr) {
        self(userdata).outputListed(info->source, info->corked != 0,
                                    fromThisProcess(info->proplist));
    }
}

void onRetry(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
    self(userdata).retryDue();
}

} // namespace

PulseCaptureWatcher::PulseCaptureWatcher(CaptureChange onChange, LogSink& log)
    : onChange_(std::move(onChange)), log_(log) {
    loop_ = pa_glib_mainloop_new(nullptr); // the default context: the main thread's
    if (loop_ != nullptr) {
        connect();
    }
}

PulseCaptureWatcher::~PulseCaptureWatcher() {
    if (retry_ != nullptr) {
        pa_glib_mainloop_get_api(loop_)->time_free(retry_);
    }
    dropContext();
    if (loop_ != nullptr) {
        pa_glib_mainloop_free(loop_);
    }
}

void PulseCaptureWatcher::connect() {
    state_ = State::connecting;
    context_ = pa_context_new(pa_glib_mainloop_get_api(loop_), "Kivo call watch");
    if (context_ == nullptr) {
        state_ = State::waiting;
        return;
    }
    pa_context_set_state_callback(context_, onContext, this);
    pa_context_set_subscribe_callback(context_, onEvent, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        contextChanged(); // failed at once: the same as failing later
    }
}

void PulseCaptureWatcher::dropContext() {
    if (context_ == nullptr) {
        return;
    }
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

void PulseCaptureWatcher::contextChanged() {
    if (state_ == State::waiting) {
        return; // already given up on this context; the retry makes a new one
    }
    const pa_context_state_t state = pa_context_get_state(context_);
    if (state == PA_CONTEXT_READY) {
        state_ = State::following;
        loggedOutage_ = false;
        pa_operation_unref(pa_context_subscribe(
            context_,
            static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE |
                                                PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT),
            nullptr, nullptr));
        recount();
        return;
    }
    if (PA_CONTEXT_IS_GOOD(state)) {
        return; // still connecting
    }
    // Failed or ended: nobody records on a server that is gone. Try again in a while.
    if (!loggedOutage_) {
        loggedOutage_ = true;
        log_.write(std::string("Quiet during calls: no pulse server answers (") +
                   pa_strerror(pa_context_errno(context_)) +
                   "); calls make Kivo quiet once it does.");
    }
    // The context is dropped when the retry is due, not inside its own callback.
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    counting_ = false;
    recountAgain_ = false;
    settle(false);
    state_ = State::waiting;
    retry_ = pa_glib_mainloop_get_api(loop_)->time_new(pa_glib_mainloop_get_api(loop_), nullptr,
                                                       onRetry, this);
    struct timeval due {};
    pa_timeval_add(pa_gettimeofday(&due), kRetryMicroseconds);
    pa_glib_mainloop_get_api(loop_)->time_restart(retry_, &due);
}

void PulseCaptureWatcher::retryDue() {
    pa_glib_mainloop_get_api(loop_)->time_free(retry_);
    retry_ = nullptr;
    dropContext();
    connect();
}

void PulseCaptureWatcher::subscriptionEvent() {
    recount();
}

void PulseCaptureWatcher::recount() {
    if (counting_) {
        recountAgain_ = true;
        return;
    }
    counting_ = true;
    monitors_.clear();
    counted_ = 0;
    pa_operation* listing = pa_context_get_source_info_list(context_, onSource, this);
    if (listing == nullptr) {
        counting_ = false;
        return;
    }
    pa_operation_unref(listing);
}

void PulseCaptureWatcher::sourceListed(std::uint32_t index, bool monitor) {
    if (monitor) {
        monitors_.push_back(index);
    }
}

void PulseCaptureWatcher::sourcesDone() {
    pa_operation* listing = pa_context_get_source_output_info_list(context_, onOutput, this);
    if (listing == nullptr) {
        counting_ = false;
        return;
    }
    pa_operation_unref(listing);
}

void PulseCaptureWatcher::outputListed(std::uint32_t source, bool corked, bool ours) {
    const bool monitor = std::find(monitors_.begin(), monitors_.end(), source) != monitors_.end();
    if (!corked && !ours && !monitor) {
        ++counted_;
    }
}

void PulseCaptureWatcher::outputsDone() {
    counting_ = false;
    if (recountAgain_) {
        recountAgain_ = false;
        recount();
        return;
    }
    settle(counted_ > 0);
}

void PulseCaptureWatcher::settle(bool recording) {
    if (recording == recording_) {
        return;
    }
    recording_ = recording;
    if (onChange_) {
        onChange_(recording);
    }
}

} // namespace kivo
