// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program on an X display that shows nothing else (a private Xvfb) and reports when
// its window was mapped and when its screen content stopped changing, and the program's peak
// resident memory. It asserts nothing; bench/startup.sh runs it many times and compares.
//
//   paint_watch [--quiet MS] [--timeout MS] [--shot FILE.ppm] PROGRAM [ARGS...]
//
// How "fully painted" is told from outside: a Damage object on the root window, made before
// the program starts, reports every rectangle drawn anywhere on the screen (without a
// compositor, drawing into any window damages the root's contents). The moment of the last
// report before the screen has stayed still for the quiet period (default 1000 ms) is the
// moment the idle screen was complete. Nothing in the program has to cooperate, and no frame
// can be missed: the Damage object exists before the first window does.
//
// Peak memory is the child's ru_maxrss from wait4(), the figure `/usr/bin/time -v` prints as
// "Maximum resident set size"; the program is ended with SIGTERM once its screen is still.
//
// Prints one line of key=value pairs; times are milliseconds after the fork; "libraries" counts
// the shared libraries the program had mapped when its screen was still.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "paint_watch: %s\n", what);
    std::exit(2);
}

// The mapped window's pixels as a binary PPM, for a look at what was measured.
void WriteShot(Display* display, Window window, const char* path) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return;
    XImage* image =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return;
    if (FILE* file = std::fopen(path, "wb")) {
        std::fprintf(file, "P6\n%d %d\n255\n", image->width, image->height);
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                              static_cast<unsigned char>(pixel >> 8),
                                              static_cast<unsigned char>(pixel)};
                std::fwrite(rgb, 1, 3, file);
            }
        }
        std::fclose(file);
    }
    XDestroyImage(image);
}

// The shared libraries mapped into the process once its screen is still: what its start loaded.
std::size_t SharedLibraries(pid_t process) {
    std::set<std::string> names;
    if (FILE* maps = std::fopen(("/proc/" + std::to_string(process) + "/maps").c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, maps)) {
            const char* path = std::strchr(line, '/');
            if (path && std::strstr(path, ".so"))
                names.insert(std::string(path, std::strcspn(path, "\n")));
        }
        std::fclose(maps);
    }
    return names.size();
}

} // namespace

int main(int argc, char** argv) {
    double quietMs = 1000;
    double timeoutMs = 20000;
    const char* shot = nullptr;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        if (!std::strcmp(argv[arg], "--quiet") && arg + 1 < argc)
            quietMs = std::atof(argv[++arg]);
        else if (!std::strcmp(argv[arg], "--timeout") && arg + 1 < argc)
            timeoutMs = std::atof(argv[++arg]);
        else if (!std::strcmp(argv[arg], "--shot") && arg + 1 < argc)
            shot = argv[++arg];
        else if (!std::strcmp(argv[arg], "--")) {
            ++arg;
            break;
        } else
            Fail("usage: paint_watch [--quiet MS] [--timeout MS] [--shot FILE] PROGRAM [ARGS]");
    }
    if (arg >= argc)
        Fail("no program given");

    Display* display = XOpenDisplay(nullptr);
    if (!display)
        Fail("cannot open the display (DISPLAY)");
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError))
        Fail("the display has no DAMAGE extension");
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    const Damage damage = XDamageCreate(display, root, XDamageReportRawRectangles);
    XSync(display, False);
    // Nothing runs yet: anything reported so far is the server's own.
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
    }

    const double start = NowMs();
    const pid_t child = fork();
    if (child < 0)
        Fail("fork failed");
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[arg], argv + arg);
        std::perror("paint_watch: exec");
        _exit(127);
    }

    double mapped = -1, firstDamage = -1, lastDamage = -1;
    long damageReports = 0;
    Window mainWindow = 0;
    std::set<Window> mappedWindows;
    bool exited = false;
    int status = 0;
    rusage usage{};
    const char* verdict = "painted";

    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            const double now = NowMs() - start;
            if (event.type == MapNotify) {
                const XMapEvent& map = event.xmap;
                if (map.event == root && !map.override_redirect) {
                    mappedWindows.insert(map.window);
                    if (mapped < 0) {
                        mapped = now;
                        mainWindow = map.window;
                    }
                }
            } else if (event.type == damageEvent + XDamageNotify) {
                ++damageReports;
                if (firstDamage < 0)
                    firstDamage = now;
                lastDamage = now;
            }
        }
        const double now = NowMs() - start;
        if (mapped >= 0 && lastDamage >= mapped && now - lastDamage >= quietMs)
            break;
        if (now >= timeoutMs) {
            verdict = "timeout";
            break;
        }
        if (wait4(child, &status, WNOHANG, &usage) == child) {
            exited = true;
            verdict = "exited";
            break;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 5);
    }

    if (!exited && shot && mainWindow)
        WriteShot(display, mainWindow, shot);
    const std::size_t libraries = exited ? 0 : SharedLibraries(child);
    if (!exited) {
        kill(child, SIGTERM);
        wait4(child, &status, 0, &usage);
    }
    XDamageDestroy(display, damage);
    XCloseDisplay(display);

    std::printf("result=%s map_ms=%.1f first_damage_ms=%.1f painted_ms=%.1f maxrss_kib=%ld "
                "windows=%zu damage_reports=%ld libraries=%zu\n",
                verdict, mapped, firstDamage, lastDamage, usage.ru_maxrss, mappedWindows.size(),
                damageReports, libraries);
    return std::strcmp(verdict, "painted") == 0 ? 0 : 1;
}
