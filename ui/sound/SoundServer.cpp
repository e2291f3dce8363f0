// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sound/SoundServer.h"

#include "core/files/PlatformError.h"

#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

namespace soundserver {

struct CachedSample::Streams {
    std::uint32_t playing = PA_INVALID_INDEX; // the server's number of the stream playing
    unsigned latest = 0;                      // the last play or stop asked for
};

namespace {

// Plain data, created once and never destroyed: a player that outlives the exit handlers still
// finds it. Everything in it is touched only under the loop's lock.
struct Server {
    pa_threaded_mainloop* loop;
    pa_context* context;
    std::set<CachedSample::Streams*> samples; // every cached sample's streams
};
Server* server = nullptr;
constexpr std::size_t MaxSampleBytes = 16 * 1024 * 1024; // what a server keeps in its cache
std::once_flag connectOnce;

class Lock {
public:
    Lock() { pa_threaded_mainloop_lock(server->loop); }
    ~Lock() { pa_threaded_mainloop_unlock(server->loop); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
};

void Wake(pa_threaded_mainloop* loop) {
    pa_threaded_mainloop_signal(loop, 0);
}
void ContextChanged(pa_context*, void* loop) {
    Wake(static_cast<pa_threaded_mainloop*>(loop));
}
void StreamChanged(pa_stream*, void* loop) {
    Wake(static_cast<pa_threaded_mainloop*>(loop));
}
void StreamWritable(pa_stream*, std::size_t, void* loop) {
    Wake(static_cast<pa_threaded_mainloop*>(loop));
}
void OperationDone(pa_context*, int, void* loop) {
    Wake(static_cast<pa_threaded_mainloop*>(loop));
}

void Forget(pa_operation* operation) {
    if (operation)
        pa_operation_unref(operation);
}

// A stream that ended by itself must not be ended again: the server may give its number to
// another stream later.
void StreamEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t index, void* data) {
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT ||
        (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_REMOVE)
        return;
    for (CachedSample::Streams* streams : static_cast<Server*>(data)->samples)
        if (streams->playing == index)
            streams->playing = PA_INVALID_INDEX;
}

Server* Connect() {
    pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
    if (!loop)
        return nullptr;
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Tangomasu");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "tangomasu");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "tangomasu");
    pa_context* context =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop), "Tangomasu", properties);
    pa_proplist_free(properties);
    if (!context) {
        pa_threaded_mainloop_free(loop);
        return nullptr;
    }
    auto* found = new Server{loop, context, {}};
    pa_context_set_state_callback(context, ContextChanged, loop);
    bool ready = false;
    if (pa_threaded_mainloop_start(loop) >= 0) {
        pa_threaded_mainloop_lock(loop);
        // A server that is not running is not started for us: then the cues play elsewhere.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
            for (;;) {
                const pa_context_state_t state = pa_context_get_state(context);
                if (state == PA_CONTEXT_READY) {
                    ready = true;
                    break;
                }
                if (!PA_CONTEXT_IS_GOOD(state))
                    break;
                pa_threaded_mainloop_wait(loop);
            }
        }
        if (ready) {
            pa_context_set_subscribe_callback(context, StreamEvent, found);
            Forget(
                pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr));
        }
        pa_threaded_mainloop_unlock(loop);
        if (!ready)
            pa_threaded_mainloop_stop(loop);
    }
    if (ready)
        return found;
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_threaded_mainloop_free(loop);
    delete found;
    return nullptr;
}

// The server's own texts are English, and UTF-8 besides: the box gives its error number in
// the program's style instead, as the file errors do.
Bytes Reason() {
    return "ｴﾗｰ "_sj + std::to_string(pa_context_errno(server->context));
}

void EndStream(CachedSample::Streams& streams) {
    ++streams.latest; // an answer still on its way belongs to a play that is over
    if (streams.playing != PA_INVALID_INDEX) {
        Forget(pa_context_kill_sink_input(server->context, streams.playing, nullptr, nullptr));
        streams.playing = PA_INVALID_INDEX;
    }
}

struct PlayRequest {
    std::shared_ptr<CachedSample::Streams> streams;
    unsigned number;
};

void Played(pa_context* context, std::uint32_t index, void* data) {
    const std::unique_ptr<PlayRequest> request(static_cast<PlayRequest*>(data));
    if (index == PA_INVALID_INDEX)
        return; // the play failed: silent, as a failed play is
    if (request->number == request->streams->latest)
        request->streams->playing = index;
    else // stopped, or played again, before the server answered
        Forget(pa_context_kill_sink_input(context, index, nullptr, nullptr));
}

} // namespace

bool Available() {
    std::call_once(connectOnce, [] { server = Connect(); });
    return server != nullptr;
}

CachedSample::CachedSample(const std::vector<short>& samples, int channels, int rate,
                           const Bytes& title)
    : streams_(std::make_shared<Streams>()) {
    if (!Available())
        throw PlatformError("サウンドサーバーがありません"_sj);
    static std::atomic<unsigned> count{0};
    name_ = "tangomasu-" + std::to_string(getpid()) + "-" + std::to_string(++count);

    pa_sample_spec format{};
    format.format = PA_SAMPLE_S16NE;
    format.rate = std::uint32_t(rate);
    format.channels = std::uint8_t(channels);
    // PipeWire's server ends a cached sound's stream as soon as the last piece is handed over,
    // cutting what of it the sink has not mixed yet: a tail of silence, longer than its
    // largest period, lets the sound itself end whole.
    const std::size_t padding = std::size_t(rate / 10) * std::size_t(channels);
    const std::size_t size = (samples.size() + padding) * sizeof(short);
    if (!pa_sample_spec_valid(&format) || size == 0 || size > MaxSampleBytes)
        throw PlatformError("サウンドサーバーが受け取れない音です"_sj);

    std::vector<short> padded(samples);
    padded.resize(samples.size() + padding, 0);

    Lock lock;
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, title.c_str()); // not set unless UTF-8
    pa_stream* stream =
        pa_stream_new_with_proplist(server->context, name_.c_str(), &format, nullptr, properties);
    pa_proplist_free(properties);
    if (!stream)
        throw PlatformError("サウンドサーバーに音を置けません ("_sj + Reason() + ")");
    pa_stream_set_state_callback(stream, StreamChanged, server->loop);
    pa_stream_set_write_callback(stream, StreamWritable, server->loop);
    bool uploaded = false;
    if (pa_stream_connect_upload(stream, size) >= 0) {
        std::size_t sent = 0;
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            if (state == PA_STREAM_TERMINATED) { // the upload is complete
                uploaded = true;
                break;
            }
            if (!PA_STREAM_IS_GOOD(state))
                break;
            if (state == PA_STREAM_READY && sent < size) {
                const std::size_t writable = pa_stream_writable_size(stream);
                if (writable == std::size_t(-1))
                    break;
                if (writable > 0) {
                    const std::size_t piece = std::min(writable, size - sent);
                    if (pa_stream_write(stream, reinterpret_cast<const char*>(padded.data()) + sent,
                                        piece, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                        break;
                    sent += piece;
                    if (sent == size && pa_stream_finish_upload(stream) < 0)
                        break;
                    continue;
                }
            }
            pa_threaded_mainloop_wait(server->loop);
        }
    }
    const Bytes reason = uploaded ? Bytes() : Reason();
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    if (!uploaded)
        pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    if (!uploaded)
        throw PlatformError("サウンドサーバーに音を置けません ("_sj + reason + ")");
    server->samples.insert(streams_.get());
}

CachedSample::~CachedSample() {
    Lock lock;
    server->samples.erase(streams_.get());
    EndStream(*streams_);
    // The cache is the server's, not this process's: the entry is taken out before the
    // program ends, or it would stay there until the server stops.
    pa_operation* removal =
        pa_context_remove_sample(server->context, name_.c_str(), OperationDone, server->loop);
    while (removal && pa_operation_get_state(removal) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(server->loop);
    Forget(removal);
}

void CachedSample::Play() {
    Lock lock;
    EndStream(*streams_);
    auto* request = new PlayRequest{streams_, streams_->latest};
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
    pa_operation* play = pa_context_play_sample_with_proplist(
        server->context, name_.c_str(), nullptr, PA_VOLUME_NORM, properties, Played, request);
    pa_proplist_free(properties);
    if (play)
        pa_operation_unref(play);
    else
        delete request;
}

void CachedSample::Stop() {
    Lock lock;
    EndStream(*streams_);
}

} // namespace soundserver
