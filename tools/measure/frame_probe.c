// frame_probe: an LD_PRELOAD library that times a program's presented frames from outside.
//
// It wraps SDL_RenderPresent (and SDL_UpdateWindowSurface and SDL_UpdateWindowSurfaceRects, which
// show a software-drawn window's surface), and reads tinyvet's frame counters
// (engine/frame_counters.hpp, the program exports them as "tinyvet_frame_counters") at each
// present: the steps run, the scene changes and the frames that drew a wave grid. (Wrapping the
// director's own functions would see nothing: calls inside the program never pass through the
// dynamic linker.) PROBE_T0 (the launcher's $EPOCHREALTIME, "seconds.micros") marks the exec; the
// time to the first present is printed as soon as it happens, and with PROBE_FIRST_FRAME_ONLY=1 the
// program exits right there. At exit it prints to stderr, in lines starting with "probe:", the
// number of presents, presents per second and steps run; the scene changes and wave frames seen;
// how many presents came more than 20 ms after the one before ("late"), and for those that came
// after a sleep to a deadline (clock_nanosleep, TIMER_ABSTIME) how late the sleep woke, how long
// from waking to the present and how long the present took; how many frames did more than
// 16.7 ms of work; the worst gap between two
// presents and the worst work of a frame (from the end of one present to the start of the next,
// less any sleep in SDL_WaitEventTimeout, nanosleep or clock_nanosleep, so waiting for vsync or for
// the next step is left out); and both of those within the second that follows each scene change
// (seen at the present after it); the work of the first frame after the first present, and of the
// first frame that draws a wave against the later ones that do. Only the drawing thread's sleeps
// count as waits, and not those inside the present. PROBE_SLOW_MS=N lists every frame whose work
// took longer than N ms, PROBE_SLOW_GAP_MS=N every gap between presents longer than N ms with
// where it went. A program without the counters (SDL's testsprite2) shows 0 steps.
//
//   cc -O2 -shared -fPIC -o frame_probe.so frame_probe.c -ldl
//   PROBE_T0=$EPOCHREALTIME LD_PRELOAD=./frame_probe.so tinyvet --autoplay=1
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#define MAX_CHANGES 64

static double waited;         // time the drawing thread slept since the last present
static int presenting;        // inside one of the presents (one may call another)
static int inWait;            // inside SDL_WaitEventTimeout, whose own sleeps are counted there
static pthread_t mainThread;  // the one that draws; other threads' sleeps are not its waits
static double t0, lastPresent, worstGap, worstGapAt, worstWork, worstWorkAt;
static long presents, steps;
static double changes[MAX_CHANGES], changeGap[MAX_CHANGES], changeWork[MAX_CHANGES];
static int changeCount;
static int firstOnly;
static double inPresent, worstInPresent;  // time spent inside the real present (a vsync wait)
static double slowWork;
static double slowGap;     // PROBE_SLOW_GAP_MS: gaps between presents that are longer are listed
static double secondWork;  // the first frame after the first present, often the longest
static double worstAfterSecond, worstAfterSecondAt;  // the worst of the frames after that
// Frames that draw into an offscreen target (a wave grid's children, in tinyvet): whether this one
// does, how many have, the first one's work and the worst and the sum of the later ones' work.
static int targetThisFrame;
static long targetFrames;
static double firstTargetWork, firstTargetAt, worstLaterTarget, laterTargetSum;
static double lastSpent;  // time inside the latest present
static long late;         // presents more than kLateGap after the one before
// The last sleep to a deadline (clock_nanosleep with TIMER_ABSTIME) since the last present: when
// it woke and how far past its deadline. For the late presents, where their time went: the wake
// past its deadline, from waking to the present, and the present itself, summed, and how many
// late presents had each of those over kPart; those with no such sleep are counted apart.
static int slept;
static double wokeAt, wokeLate;
static double lateWake, lateToPresent, lateInPresent;
static long lateByWake, lateByToPresent, lateByPresent, lateUnslept;
static const double kPart = 0.002;
static long overBudget;  // frames whose work took more than a 60 Hz step
static const double kStep = 1.0 / 60.0;
static const double kLateGap = 0.020;

// The program's counters, as engine/frame_counters.hpp lays them out; null if it has none.
struct Counters {
    unsigned long long steps, sceneChanges, waveFrames;
};
static const struct Counters* counters;
static int countersLooked;
static unsigned long long seenChanges, seenWaves, sceneChanges;

// The counters as they stand: the steps, and a scene change or wave frame since the last present.
static void readCounters(double t) {
    if (!countersLooked) {
        countersLooked = 1;
        counters = (const struct Counters*)dlsym(RTLD_DEFAULT, "tinyvet_frame_counters");
    }
    if (!counters) return;
    steps = (long)counters->steps;
    for (; seenChanges < counters->sceneChanges; ++seenChanges, ++sceneChanges)
        if (changeCount < MAX_CHANGES) changes[changeCount++] = t;
    if (counters->waveFrames != seenWaves) {
        seenWaves = counters->waveFrames;
        targetThisFrame = 1;
    }
}

// The real function behind one of ours. SDL may come in with the program's desktop module, opened
// with RTLD_LOCAL, where RTLD_NEXT does not look: then it is found in SDL's own library.
static void* realSymbol(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (f) return f;
    void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    f = sdl ? dlsym(sdl, name) : NULL;
    if (!f) {
        fprintf(stderr, "probe: %s not found\n", name);
        _exit(1);
    }
    return f;
}

static double now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

__attribute__((constructor)) static void probeStart(void) {
    const char* start = getenv("PROBE_T0");
    t0 = start ? atof(start) : now();
    mainThread = pthread_self();
    const char* only = getenv("PROBE_FIRST_FRAME_ONLY");
    firstOnly = only && only[0] == '1';
    const char* slow = getenv("PROBE_SLOW_MS");
    slowWork = slow ? atof(slow) * 1e-3 : 0;
    const char* gap = getenv("PROBE_SLOW_GAP_MS");
    slowGap = gap ? atof(gap) * 1e-3 : 0;
}

__attribute__((destructor)) static void probeEnd(void) {
    if (firstOnly || presents == 0) return;
    const double span = lastPresent - t0;
    fprintf(stderr, "probe: presents %ld over %.2f s (%.1f per second), %ld steps\n", presents,
            span, span > 0 ? (double)presents / span : 0.0, steps);
    fprintf(stderr,
            "probe: %llu scene changes, %ld wave frames, %ld late presents (over %.0f ms)\n",
            sceneChanges, targetFrames, late, kLateGap * 1e3);
    fprintf(stderr, "probe: %ld frames over %.1f ms of work\n", overBudget, kStep * 1e3);
    fprintf(stderr, "probe: worst gap %.1f ms at %.2f s, worst work %.1f ms at %.2f s\n",
            worstGap * 1e3, worstGapAt - t0, worstWork * 1e3, worstWorkAt - t0);
    const long timed = late - lateUnslept;
    if (late > 0)
        fprintf(stderr,
                "probe: late presents: %ld after a sleep to a deadline, on average %.2f ms woken "
                "late, %.2f ms from waking to the present, %.2f ms in the present; over %.0f ms: "
                "%ld woken late, %ld from waking, %ld in the present; %ld with no such sleep\n",
                timed, timed ? lateWake / (double)timed * 1e3 : 0.0,
                timed ? lateToPresent / (double)timed * 1e3 : 0.0,
                timed ? lateInPresent / (double)timed * 1e3 : 0.0, kPart * 1e3, lateByWake,
                lateByToPresent, lateByPresent, lateUnslept);
    fprintf(stderr, "probe: in present %.2f ms a frame on average, %.1f ms at most\n",
            presents ? inPresent / (double)presents * 1e3 : 0.0, worstInPresent * 1e3);
    fprintf(stderr,
            "probe: first frame after the first present: work %.1f ms; the worst after it %.1f ms "
            "at %.2f s\n",
            secondWork * 1e3, worstAfterSecond * 1e3, worstAfterSecondAt - t0);
    if (targetFrames > 0)
        fprintf(stderr,
                "probe: first frame drawing a wave at %.2f s: work %.1f ms; %ld later ones: "
                "%.1f ms at most, %.2f ms on average\n",
                firstTargetAt - t0, firstTargetWork * 1e3, targetFrames - 1, worstLaterTarget * 1e3,
                targetFrames > 1 ? laterTargetSum / (double)(targetFrames - 1) * 1e3 : 0.0);
    for (int i = 0; i < changeCount; ++i)
        fprintf(stderr, "probe: scene change %d at %.2f s: worst gap %.1f ms, worst work %.1f ms\n",
                i + 1, changes[i] - t0, changeGap[i] * 1e3, changeWork[i] * 1e3);
}

static void presented(double started) {
    const double t = now();
    readCounters(t);
    if (presents++ == 0) {
        fprintf(stderr, "probe: first present %.1f ms after exec\n", (t - t0) * 1e3);
        if (firstOnly) _exit(0);
    } else {
        const double gap = t - lastPresent, work = started - lastPresent - waited;
        if (gap > kLateGap) {
            ++late;
            if (!slept) {
                ++lateUnslept;
            } else {
                lateWake += wokeLate, lateToPresent += started - wokeAt, lateInPresent += lastSpent;
                lateByWake += wokeLate > kPart;
                lateByToPresent += started - wokeAt > kPart;
                lateByPresent += lastSpent > kPart;
            }
        }
        if (gap > worstGap) worstGap = gap, worstGapAt = t;
        if (work > worstWork) worstWork = work, worstWorkAt = t;
        overBudget += work > kStep;
        if (presents == 2) secondWork = work;
        if (presents > 2 && work > worstAfterSecond)
            worstAfterSecond = work, worstAfterSecondAt = t;
        if (targetThisFrame && targetFrames++ == 0) {
            firstTargetWork = work, firstTargetAt = t;
        } else if (targetThisFrame) {
            laterTargetSum += work;
            if (work > worstLaterTarget) worstLaterTarget = work;
        }
        if (slowWork > 0 && work > slowWork)
            fprintf(stderr, "probe: frame %ld at %.3f s: work %.1f ms\n", presents, t - t0,
                    work * 1e3);
        if (slowGap > 0 && gap > slowGap)
            fprintf(stderr,
                    "probe: frame %ld at %.3f s: gap %.1f ms (work %.1f, waited %.1f, in present "
                    "%.1f; woken %.1f late, %.1f before the present)\n",
                    presents, t - t0, gap * 1e3, work * 1e3, waited * 1e3, lastSpent * 1e3,
                    slept ? wokeLate * 1e3 : -1.0, slept ? (started - wokeAt) * 1e3 : -1.0);
        for (int i = 0; i < changeCount; ++i) {
            if (t < changes[i] || t - changes[i] >= 1.0) continue;
            if (gap > changeGap[i]) changeGap[i] = gap;
            if (work > changeWork[i]) changeWork[i] = work;
        }
    }
    lastPresent = t;
    waited = 0;
    slept = 0;
    targetThisFrame = 0;
}

// A paced loop sleeps here until its next step is due; that time is not the frame's work.
int SDL_WaitEventTimeout(void* event, int timeout) {
    static int (*real)(void*, int);
    if (!real) real = (int (*)(void*, int))realSymbol("SDL_WaitEventTimeout");
    const double started = now();
    ++inWait;
    const int result = real(event, timeout);
    --inWait;
    if (pthread_equal(pthread_self(), mainThread)) waited += now() - started;
    return result;
}

// ... and sleeps precisely for the last part of a millisecond.
int nanosleep(const struct timespec* want, struct timespec* left) {
    static int (*real)(const struct timespec*, struct timespec*);
    if (!real)
        real = (int (*)(const struct timespec*, struct timespec*))dlsym(RTLD_NEXT, "nanosleep");
    const double started = now();
    const int result = real(want, left);
    if (!inWait && pthread_equal(pthread_self(), mainThread)) waited += now() - started;
    return result;
}

// ... or to a deadline.
int clock_nanosleep(clockid_t clock, int flags, const struct timespec* want,
                    struct timespec* left) {
    static int (*real)(clockid_t, int, const struct timespec*, struct timespec*);
    if (!real)
        real = (int (*)(clockid_t, int, const struct timespec*, struct timespec*))dlsym(
            RTLD_NEXT, "clock_nanosleep");
    const double started = now();
    const int result = real(clock, flags, want, left);
    if (!inWait && !presenting && pthread_equal(pthread_self(), mainThread)) {
        wokeAt = now();
        waited += wokeAt - started;
        if (flags & TIMER_ABSTIME) {
            struct timespec at;
            clock_gettime(clock, &at);
            slept = 1;
            wokeLate =
                (double)(at.tv_sec - want->tv_sec) + (double)(at.tv_nsec - want->tv_nsec) * 1e-9;
        }
    }
    return result;
}

static void presentStarts(double* started, double* waitedBefore) {
    ++presenting;
    *started = now();
    *waitedBefore = waited;  // sleeps inside the present are part of the present
}

static void presentEnds(double started, double waitedBefore) {
    if (--presenting > 0) return;
    waited = waitedBefore;
    const double spent = now() - started;
    inPresent += spent;
    lastSpent = spent;
    if (spent > worstInPresent) worstInPresent = spent;
    presented(started);
}

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))realSymbol("SDL_RenderPresent");
    double started, waitedBefore;
    presentStarts(&started, &waitedBefore);
    real(renderer);
    presentEnds(started, waitedBefore);
}

// A window whose software renderer draws into its surface may show the surface itself, whole or
// in rectangles: that is its present.
int SDL_UpdateWindowSurface(void* window) {
    static int (*real)(void*);
    if (!real) real = (int (*)(void*))realSymbol("SDL_UpdateWindowSurface");
    double started, waitedBefore;
    presentStarts(&started, &waitedBefore);
    const int result = real(window);
    presentEnds(started, waitedBefore);
    return result;
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
    static int (*real)(void*, const void*, int);
    if (!real) real = (int (*)(void*, const void*, int))realSymbol("SDL_UpdateWindowSurfaceRects");
    double started, waitedBefore;
    presentStarts(&started, &waitedBefore);
    const int result = real(window, rects, count);
    presentEnds(started, waitedBefore);
    return result;
}
