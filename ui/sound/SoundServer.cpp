// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sound/SoundServer.h"

#include "core/files/PlatformError.h"

#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace soundserver {

using Clock = std::chrono::steady_clock;

struct CueStream::State {
    // Where the stream stands. Armed: corked, holding the whole clip. Playing: uncorked. Empty:
    // corked and emptied, waiting to be filled again.
    enum class Phase { Closed, Opening, Armed, Playing, Empty };

    std::vector<short> clip; // what is written before each play, and then `padding` of silence
    std::size_t padding = 0; // bytes
    pa_sample_spec format{};
    std::string name, title;
    Clock::duration length{}; // how long the clip sounds
    pa_stream* stream = nullptr;
    Phase phase = Phase::Closed;
    Clock::time_point playedAt;
};

namespace {

using State = CueStream::State;
using Phase = State::Phase;

// How long the first call waits for a server to answer before the program goes on; one that
// took the connection by then is taken to be there.
constexpr auto kChoiceWait = std::chrono::milliseconds(500);
// How long an Open waits for its stream to be filled while the server answers.
constexpr auto kOpenWait = std::chrono::seconds(1);
// A request the server has not answered in this time means the server is not running: the
// connection is dropped, so that what was asked meanwhile is not played late.
constexpr auto kAnswerLimit = std::chrono::milliseconds(1500);
// How often a lost server is looked for again.
constexpr auto kRetryEvery = std::chrono::seconds(1);
// How often the connection's thread looks at the time; it also wakes a waiting Open.
constexpr pa_usec_t kTickUsec = 250 * 1000;
// What a server keeps in one stream's buffer (PulseAudio and PipeWire both take 4 MiB).
constexpr std::size_t kMaxClipBytes = 4 * 1024 * 1024;
// The silence after a clip: a tenth of a second at most 192 kHz, stereo, 16 bits.
constexpr std::size_t kMaxPaddingBytes = 192000 / 10 * 2 * 2;
// The stream's target fill while it plays: the sink's latency follows it.
constexpr pa_usec_t kTargetUsec = 20 * 1000;

// Plain data, created once and never destroyed: a player that outlives the exit handlers still
// finds it. Everything in it is touched only under the loop's lock.
struct Server {
    enum class Link { Connecting, Ready, Lost };

    pa_threaded_mainloop* loop = nullptr;
    pa_mainloop_api* api = nullptr;
    pa_context* context = nullptr;
    Link link = Link::Lost;
    bool connectionTaken = false; // the server accepted this attempt's connection
    bool absent = false;          // the first attempt found no server at all
    int attempts = 0;
    Clock::time_point attemptStarted, retryAt;
    std::set<std::shared_ptr<State>> cues;
    std::deque<std::pair<pa_operation*, Clock::time_point>> unanswered; // oldest first
};
Server* server = nullptr;
std::once_flag connectOnce;

class Lock {
public:
    Lock() { pa_threaded_mainloop_lock(server->loop); }
    ~Lock() { pa_threaded_mainloop_unlock(server->loop); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
};

void Wake() {
    pa_threaded_mainloop_signal(server->loop, 0);
}

void Forget(pa_operation* operation) {
    if (operation)
        pa_operation_unref(operation);
}

// A request whose answer tells that the server still runs.
void Expect(pa_operation* operation) {
    if (operation)
        server->unanswered.emplace_back(operation, Clock::now());
}

// ---- One cue's stream ---------------------------------------------------------------------

void Fill(State& cue) {
    static const std::vector<char> silence(kMaxPaddingBytes, 0);
    // At the read position, so that whatever the stream held before is overwritten.
    if (pa_stream_write(cue.stream, cue.clip.data(), cue.clip.size() * sizeof(short), nullptr, 0,
                        PA_SEEK_RELATIVE_ON_READ) == 0 &&
        pa_stream_write(cue.stream, silence.data(), cue.padding, nullptr, 0, PA_SEEK_RELATIVE) == 0)
        cue.phase = Phase::Armed;
}

// Corks the stream and throws away what it holds.
void Empty(State& cue) {
    Expect(pa_stream_cork(cue.stream, 1, nullptr, nullptr));
    Forget(pa_stream_flush(cue.stream, nullptr, nullptr));
    cue.phase = Phase::Empty;
}

void CloseStream(State& cue) {
    if (cue.stream) {
        pa_stream_set_state_callback(cue.stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(cue.stream, nullptr, nullptr);
        pa_stream_disconnect(cue.stream);
        pa_stream_unref(cue.stream);
        cue.stream = nullptr;
    }
    cue.phase = Phase::Closed;
}

void StreamChanged(pa_stream* stream, void* data) {
    auto& cue = *static_cast<State*>(data);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY && cue.phase == Phase::Opening)
        Fill(cue);
    else if (!PA_STREAM_IS_GOOD(state))
        cue.phase = Phase::Closed; // silent; the stream itself goes with the connection
    Wake();
}

// The stream ran dry: the clip has been played to its end, and is put back for the next play.
// A report of an earlier play that is only now arriving is told apart by the time: a play
// cannot run dry before its clip's length has passed.
void StreamUnderflow(pa_stream*, void* data) {
    auto& cue = *static_cast<State*>(data);
    if (cue.phase == Phase::Playing && Clock::now() - cue.playedAt >= cue.length) {
        Empty(cue);
        Fill(cue);
    }
}

void OpenStream(State& cue) {
    if (server->link != Server::Link::Ready || cue.stream)
        return;
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, cue.title.c_str()); // not set unless UTF-8
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
    cue.stream = pa_stream_new_with_proplist(server->context, cue.name.c_str(), &cue.format,
                                             nullptr, properties);
    pa_proplist_free(properties);
    if (!cue.stream)
        return;
    pa_stream_set_state_callback(cue.stream, StreamChanged, &cue);
    pa_stream_set_underflow_callback(cue.stream, StreamUnderflow, &cue);
    pa_buffer_attr buffer{};
    // The whole clip waits in the server.
    buffer.maxlength = std::uint32_t(cue.clip.size() * sizeof(short) + cue.padding);
    buffer.tlength = std::uint32_t(pa_usec_to_bytes(kTargetUsec, &cue.format));
    buffer.prebuf = std::uint32_t(-1);
    buffer.minreq = std::uint32_t(-1);
    buffer.fragsize = std::uint32_t(-1);
    const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(cue.stream, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
        CloseStream(cue);
        return;
    }
    cue.phase = Phase::Opening;
}

// ---- The connection -----------------------------------------------------------------------

void StartAttempt();

void Drop() {
    for (const auto& cue : server->cues)
        CloseStream(*cue);
    for (auto& [operation, sent] : server->unanswered)
        pa_operation_unref(operation);
    server->unanswered.clear();
    if (server->context) {
        pa_context_set_state_callback(server->context, nullptr, nullptr);
        pa_context_disconnect(server->context);
        pa_context_unref(server->context);
        server->context = nullptr;
    }
    server->link = Server::Link::Lost;
    server->retryAt = Clock::now() + kRetryEvery;
    Wake();
}

// From inside the context's own callback the context is not freed: later, on the loop.
void DropLater(pa_mainloop_api*, void*) {
    if (server->context && !PA_CONTEXT_IS_GOOD(pa_context_get_state(server->context)))
        Drop();
}

void ContextChanged(pa_context* context, void*) {
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_AUTHORIZING:
    case PA_CONTEXT_SETTING_NAME:
        server->connectionTaken = true;
        break;
    case PA_CONTEXT_READY:
        server->link = Server::Link::Ready;
        for (const auto& cue : server->cues)
            OpenStream(*cue);
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // Refused outright at the very first attempt: there is no server to wait for.
        if (server->attempts == 1 && !server->connectionTaken)
            server->absent = true;
        pa_mainloop_api_once(server->api, DropLater, nullptr);
        break;
    default:
        break;
    }
    Wake();
}

void StartAttempt() {
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Tangomasu");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "tangomasu");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "tangomasu");
    server->context = pa_context_new_with_proplist(server->api, "Tangomasu", properties);
    pa_proplist_free(properties);
    server->link = Server::Link::Connecting;
    server->connectionTaken = false;
    ++server->attempts;
    server->attemptStarted = Clock::now();
    if (!server->context) {
        Drop();
        return;
    }
    pa_context_set_state_callback(server->context, ContextChanged, nullptr);
    // A server that is not running is not started for us: then the cues play elsewhere.
    if (pa_context_connect(server->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        if (server->attempts == 1)
            server->absent = true;
        Drop();
    }
}

// The connection's thread, every tick: a server that keeps a request or the connection waiting
// too long is let go, and a lost one is looked for again.
void Tick(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void*) {
    const auto now = Clock::now();
    auto& pending = server->unanswered;
    while (!pending.empty() &&
           pa_operation_get_state(pending.front().first) != PA_OPERATION_RUNNING) {
        pa_operation_unref(pending.front().first);
        pending.pop_front();
    }
    switch (server->link) {
    case Server::Link::Connecting:
        if (now - server->attemptStarted > kAnswerLimit)
            Drop();
        break;
    case Server::Link::Ready:
        if (!pending.empty() && now - pending.front().second > kAnswerLimit) {
            Drop();
            break;
        }
        // A stream the server ended on its own (its sink went away) is opened again.
        for (const auto& cue : server->cues) {
            if (cue->stream && !PA_STREAM_IS_GOOD(pa_stream_get_state(cue->stream))) {
                CloseStream(*cue);
                OpenStream(*cue);
            }
        }
        break;
    case Server::Link::Lost:
        if (!server->absent && now >= server->retryAt)
            StartAttempt();
        break;
    }
    struct timeval next {};
    pa_timeval_add(pa_gettimeofday(&next), kTickUsec);
    api->time_restart(event, &next);
    Wake();
}

// The play requests leave the program through this thread: where the system grants it, it runs
// at real-time priority, so that a busy machine does not hold a cue back behind ordinary work.
// Where it is refused, the thread stays as it is.
void RaisePriority(pa_mainloop_api*, void*) {
    sched_param lowest{};
    lowest.sched_priority = sched_get_priority_min(SCHED_RR);
    pthread_setschedparam(pthread_self(), SCHED_RR | SCHED_RESET_ON_FORK, &lowest);
}

bool TakeChoice() {
    const auto deadline = Clock::now() + kChoiceWait;
    while (server->link != Server::Link::Ready && !server->absent && Clock::now() < deadline)
        pa_threaded_mainloop_wait(server->loop);
    return !server->absent;
}

void Begin() {
    pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
    if (!loop)
        return;
    server = new Server;
    server->loop = loop;
    server->api = pa_threaded_mainloop_get_api(loop);
    if (pa_threaded_mainloop_start(loop) < 0) {
        server->absent = true;
        return;
    }
    bool there = false;
    {
        Lock lock;
        pa_mainloop_api_once(server->api, RaisePriority, nullptr);
        StartAttempt();
        struct timeval first {};
        pa_timeval_add(pa_gettimeofday(&first), kTickUsec);
        server->api->time_new(server->api, &first, Tick, nullptr);
        there = TakeChoice();
    }
    if (!there)
        pa_threaded_mainloop_stop(loop); // the cues play elsewhere; nothing is asked again
}

// The server's own texts are English, and UTF-8 besides: the program says what failed itself.
[[noreturn]] void Refuse() {
    throw PlatformError("サウンドサーバーが受け取れない音です"_sj);
}

} // namespace

bool Available() {
    std::call_once(connectOnce, Begin);
    return server != nullptr && !server->absent;
}

CueStream::CueStream(std::vector<short> samples, int channels, int rate, const Bytes& title)
    : state_(std::make_shared<State>()) {
    if (!Available())
        throw PlatformError("サウンドサーバーがありません"_sj);
    static std::atomic<unsigned> count{0};
    State& cue = *state_;
    cue.name = "tangomasu-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    cue.title = title;
    cue.format.format = PA_SAMPLE_S16NE;
    cue.format.rate = std::uint32_t(rate);
    cue.format.channels = std::uint8_t(channels);
    if (channels < 1 || channels > 2 || rate <= 0 || rate > 192000 ||
        !pa_sample_spec_valid(&cue.format) || samples.empty())
        Refuse();
    // PipeWire's server ends a play as soon as the last piece is handed over, cutting what of
    // it the sink has not mixed yet: a tail of silence, longer than its largest period, lets
    // the sound itself end whole (and the report that the stream ran dry come after it).
    cue.padding = std::size_t(rate / 10) * std::size_t(channels) * sizeof(short);
    if (samples.size() * sizeof(short) + cue.padding > kMaxClipBytes)
        Refuse();
    cue.length = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(double(samples.size() / std::size_t(channels)) / rate));
    cue.clip = std::move(samples);

    Lock lock;
    server->cues.insert(state_);
    OpenStream(cue);
    // Ready to play when this returns, as long as the server answers; otherwise the stream is
    // opened when it does.
    const auto deadline = Clock::now() + kOpenWait;
    while (cue.phase == Phase::Opening && server->link == Server::Link::Ready &&
           Clock::now() < deadline)
        pa_threaded_mainloop_wait(server->loop);
}

CueStream::~CueStream() {
    Lock lock;
    CloseStream(*state_);
    server->cues.erase(state_);
}

void CueStream::Play() {
    Lock lock;
    State& cue = *state_;
    switch (cue.phase) {
    case Phase::Closed:
    case Phase::Opening:
        return; // no server answers yet: silent, as a failed play is
    case Phase::Playing:
        Empty(cue);
        Fill(cue);
        break;
    case Phase::Empty:
        Fill(cue);
        break;
    case Phase::Armed:
        break;
    }
    if (cue.phase != Phase::Armed)
        return;
    Expect(pa_stream_cork(cue.stream, 0, nullptr, nullptr));
    cue.phase = Phase::Playing;
    cue.playedAt = Clock::now();
}

namespace {
// After a stop the clip is written again, later on the loop: the play that stopped this one
// leaves first.
void FillLater(pa_mainloop_api*, void* data) {
    const std::unique_ptr<std::weak_ptr<State>> weak(static_cast<std::weak_ptr<State>*>(data));
    if (const auto cue = weak->lock(); cue && cue->phase == Phase::Empty && cue->stream)
        Fill(*cue);
}
} // namespace

void CueStream::Stop() {
    Lock lock;
    if (state_->phase != Phase::Playing)
        return;
    Empty(*state_);
    pa_mainloop_api_once(server->api, FillLater, new std::weak_ptr<State>(state_));
}

bool CueStream::Ready() const {
    Lock lock;
    return state_->phase == Phase::Armed;
}

} // namespace soundserver
