/* bare_loop.c -- the floor the game is measured against: the least an SDL 1.2 program with an
 * 800 x 600 x 24 window can do per frame. Each frame it drains its events, draws one 16 x 16
 * cell (a cell that walks along a row, or, while a key is held, a white cell in the middle),
 * updates that cell alone and sleeps away the rest of the frame when given a limit.
 *
 *   bare_loop cpu <limit> <seconds>   "measuring", then "cpu <share> fps <n> rss_kb <n>"
 *   bare_loop startup                 "first_frame <ns>" (CLOCK_MONOTONIC) once the first
 *                                     whole picture is on the window, then it ends
 *   bare_loop lag <limit>             "ready <window> <x> <y> <w> <h>", then frames until closed
 */
#include <SDL.h>
#include <SDL_syswm.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kWidth = 800, kHeight = 600, kCell = 16, kLagX = 400, kLagY = 300 };

static double Seconds(clockid_t clock) {
    struct timespec now;
    clock_gettime(clock, &now);
    return (double)now.tv_sec + now.tv_nsec / 1e9;
}

static long PeakResidentKb(void) {
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    long kb = 0;
    if (!status) return 0;
    while (fgets(line, sizeof line, status))
        if (strncmp(line, "VmHWM:", 6) == 0) kb = atol(line + 6);
    fclose(status);
    return kb;
}

typedef struct {
    SDL_Surface* screen;
    int limit;
    Uint32 nextDue;
    int keyHeld;
    int frame;
    int quit;
} Loop;

static void Frame(Loop* loop) {
    SDL_Event event;
    SDL_Rect cell;
    while (SDL_PollEvent(&event)) {
        /* Down shows the key cell, as it grows the game's tongue; its release clears it. */
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_DOWN) loop->keyHeld = 1;
        if (event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_DOWN) loop->keyHeld = 0;
        if (event.type == SDL_QUIT) loop->quit = 1;
    }
    cell.w = cell.h = kCell;
    cell.x = kLagX;
    cell.y = kLagY;
    SDL_FillRect(loop->screen, &cell, loop->keyHeld ? 0xFFFFFF : 0);
    SDL_UpdateRect(loop->screen, cell.x, cell.y, cell.w, cell.h);
    /* The walking cell: the old place cleared and the new one drawn, one update of both. */
    cell.x = (Sint16)((loop->frame % 48) * kCell);
    cell.y = 0;
    cell.w = 2 * kCell;
    SDL_FillRect(loop->screen, &cell, 0x202020);
    cell.x = (Sint16)(((loop->frame + 1) % 48) * kCell);
    cell.w = kCell;
    SDL_FillRect(loop->screen, &cell, 0x40A040);
    SDL_UpdateRect(loop->screen, 0, 0, kWidth, kCell);
    ++loop->frame;
    if (loop->limit > 0) {
        Uint32 period = 1000 / (Uint32)loop->limit, now = SDL_GetTicks();
        loop->nextDue = loop->nextDue ? loop->nextDue + period : now + period;
        if (loop->nextDue > now) {
            SDL_Delay(loop->nextDue - now);
        } else {
            loop->nextDue = now;
        }
    }
}

static SDL_Surface* OpenWindow(void) {
    SDL_Surface* screen;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return NULL;
    screen = SDL_SetVideoMode(kWidth, kHeight, 24, SDL_HWSURFACE);
    if (screen) SDL_WM_SetCaption("bare loop", "bare loop");
    return screen;
}

int main(int argc, char** argv) {
    Loop loop;
    const char* mode = argc > 1 ? argv[1] : "";
    memset(&loop, 0, sizeof loop);
    loop.screen = OpenWindow();
    if (!loop.screen) {
        fprintf(stderr, "bare_loop: no window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(loop.screen, NULL, 0x202020);
    SDL_UpdateRect(loop.screen, 0, 0, 0, 0);
    if (strcmp(mode, "startup") == 0) {
        struct timespec now;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        clock_gettime(CLOCK_MONOTONIC, &now);
        printf("first_frame %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
        return 0;
    }
    if (strcmp(mode, "cpu") == 0 && argc > 3) {
        double wallStart, cpuStart, wall;
        long frames = 0;
        loop.limit = atoi(argv[2]);
        wallStart = Seconds(CLOCK_MONOTONIC);
        while (Seconds(CLOCK_MONOTONIC) < wallStart + 1.0) Frame(&loop);  /* settling */
        printf("measuring\n");
        fflush(stdout);
        wallStart = Seconds(CLOCK_MONOTONIC);
        cpuStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        while (Seconds(CLOCK_MONOTONIC) < wallStart + atof(argv[3])) {
            Frame(&loop);
            ++frames;
        }
        wall = Seconds(CLOCK_MONOTONIC) - wallStart;
        printf("cpu %.4f fps %.1f rss_kb %ld\n", (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) / wall,
               frames / wall, PeakResidentKb());
        return 0;
    }
    if (strcmp(mode, "lag") == 0 && argc > 2) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWMInfo(&info) != 1) return 1;
        loop.limit = atoi(argv[2]);
        printf("ready %lu %d %d %d %d\n", (unsigned long)info.info.x11.window, kLagX, kLagY, kCell, kCell);
        fflush(stdout);
        while (!loop.quit) Frame(&loop);
        return 0;
    }
    fprintf(stderr, "usage: bare_loop cpu <limit> <seconds> | startup | lag <limit>\n");
    return 2;
}
