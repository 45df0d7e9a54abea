// Loaded into a test program (LD_PRELOAD): its sound server's timing replies
// arrive late, as on a loaded machine. Every timing report of a stream says
// its request took SLOW_REPLY_MS (default 120) longer to be answered
// (transport_usec), and pa_stream_get_time, which adds that term, reports as
// much more. Nothing more was played for it: a program that counts sound as
// heard only once it was played still ends every sound whole.
#include <pulse/pulseaudio.h>

#include <cstdlib>

#include <dlfcn.h>

namespace {

pa_usec_t extra()
{
    const char *value = std::getenv("SLOW_REPLY_MS");
    return pa_usec_t(value ? std::atoi(value) : 120) * PA_USEC_PER_MSEC;
}

} // namespace

extern "C" const pa_timing_info *pa_stream_get_timing_info(pa_stream *stream)
{
    using Get = const pa_timing_info *(*)(pa_stream *);
    static const auto real = reinterpret_cast<Get>(dlsym(RTLD_NEXT, "pa_stream_get_timing_info"));
    static thread_local pa_timing_info late;
    const pa_timing_info *timing = real(stream);
    if (!timing)
        return timing;
    late = *timing;
    late.transport_usec += extra();
    return &late;
}

extern "C" int pa_stream_get_time(pa_stream *stream, pa_usec_t *usec)
{
    using Get = int (*)(pa_stream *, pa_usec_t *);
    static const auto real = reinterpret_cast<Get>(dlsym(RTLD_NEXT, "pa_stream_get_time"));
    const int result = real(stream, usec);
    if (result == 0 && usec && *usec > 0)
        *usec += extra();
    return result;
}
