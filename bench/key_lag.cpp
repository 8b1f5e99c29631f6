// key_lag.cpp -- key press to pixels on an X display: how long after a key goes down the window
// shows its first changed pixel in the cell that the key changes.
//
//   snufflewick_key_lag <presses> -- <program> <args...>
//
// Starts the program (on $DISPLAY), which prints "ready <window> <x> <y> <w> <h>": its window and
// the rectangle that the Down key changes (the tongue's next cell; the bare loop's key cell).
// Each press: the rectangle's picture is taken (XShm), Down goes down through XTest, and the
// rectangle is read again and again until it differs; then Down goes up, and space is held until
// the rectangle shows its first picture again (the tongue pulled back), and Up is tapped. A pause
// longer than the tongue's step and a random part of a frame comes before each press, so presses
// land anywhere in the program's frame and never wait for the tongue's own clock.
// Prints "lag_ms <median> <p95> <presses measured>" and every press's time on stderr.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {
double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

struct Grabber {
    Display* display;
    Window window;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    int x, y;

    Grabber(Display* d, Window w, int x0, int y0, int width, int height) : display(d), window(w), x(x0), y(y0) {
        int screen = DefaultScreen(display);
        image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                nullptr, &shm, width, height);
        shm.shmid = shmget(IPC_PRIVATE, image->bytes_per_line * image->height, IPC_CREAT | 0600);
        shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
        shm.readOnly = False;
        XShmAttach(display, &shm);
        XSync(display, False);
        shmctl(shm.shmid, IPC_RMID, nullptr);  // gone once both sides let go
    }
    ~Grabber() {
        XShmDetach(display, &shm);
        XDestroyImage(image);
        shmdt(shm.shmaddr);
    }
    std::string Take() {
        XShmGetImage(display, window, image, x, y, AllPlanes);
        return std::string(image->data, image->bytes_per_line * image->height);
    }
};

void Key(Display* display, KeySym sym, bool down) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down ? True : False, CurrentTime);
    XFlush(display);
}

// Reads until the picture is (or is no longer) want; false after timeoutMs.
bool WaitFor(Grabber& grab, const std::string& want, bool equal, double timeoutMs) {
    double until = NowMs() + timeoutMs;
    while (NowMs() < until) {
        if ((grab.Take() == want) == equal) return true;
    }
    return false;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
        std::fprintf(stderr, "usage: %s <presses> -- <program> <args...>\n", argv[0]);
        return 2;
    }
    int presses = std::atoi(argv[1]);
    int out[2];
    if (pipe(out) != 0) return 2;
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    close(out[1]);
    FILE* from = fdopen(out[0], "r");
    unsigned long window = 0;
    int x, y, w, h;
    if (std::fscanf(from, "ready %lu %d %d %d %d", &window, &x, &y, &w, &h) != 5) {
        std::fprintf(stderr, "key_lag: the program did not say where to look\n");
        kill(child, SIGTERM);
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    int ignored;
    if (!XTestQueryExtension(display, &ignored, &ignored, &ignored, &ignored) || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "key_lag: the X server lacks XTest or MIT-SHM\n");
        return 1;
    }
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    usleep(500000);  // the first frames, and the focus, settle
    Grabber grab(display, window, x, y, w, h);
    std::mt19937 random(12345);
    std::vector<double> lags;
    for (int i = 0; i < presses; ++i) {
        usleep(120000 + random() % 17000);  // past the tongue's step period after its last step
        std::string before = grab.Take();
        double start = NowMs();
        Key(display, XK_Down, true);
        bool changed = WaitFor(grab, before, false, 1000);
        double lag = NowMs() - start;
        Key(display, XK_Down, false);
        if (changed) {
            lags.push_back(lag);
            std::fprintf(stderr, "press %d: %.2f ms\n", i, lag);
        }
        Key(display, XK_space, true);
        bool back = WaitFor(grab, before, true, 3000);
        Key(display, XK_space, false);
        // The tongue keeps its step clock going while pulled back; a key it
        // cannot follow (up, out of the map at its root) stops that clock, so
        // the next Down steps at once and the time is the program's alone.
        Key(display, XK_Up, true);
        Key(display, XK_Up, false);
        if (!back) std::fprintf(stderr, "press %d: the cell did not come back\n", i);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    std::printf("lag_ms %.2f %.2f %zu\n", Percentile(lags, 0.5), Percentile(lags, 0.95), lags.size());
    return lags.size() == static_cast<size_t>(presses) ? 0 : 1;
}
