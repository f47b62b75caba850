/* Preloaded into the program by the look tests, so that each colour can be judged on its own:
 *
 *   LD_PRELOAD=bin/one_colour.so KIVA_ONE_COLOUR="INDEX OTHER START SIZE" kiva /s
 *
 * INDEX and OTHER are places in the launch's table (0..5): the first launch and every second
 * successor (those launched by the first, third, fifth... burst) get INDEX, the rest OTHER, a
 * colour far from it. So the first launch's burst is the only one of INDEX among the first
 * three, and later ones come often enough to stand in for one seen badly. START and SIZE (hexadecimal,
 * as nm prints them) are where the launch's code lies in the executable. A rand() called from
 * there picks the colour, so only it is steered: it draws until a value that picks the colour.
 * Every other call (the launch's fractions, the sparks, smoke and flame) gets the generator's
 * own values, so positions, speeds and quadrants are as random as ever. Each steered pick
 * writes "one_colour: picked N at SECONDS" to the standard error stream, N the colour and
 * SECONDS the time on CLOCK_MONOTONIC: after the first launches each pick is a burst's, made as
 * it bursts, so a test knows when every burst came, seen or not. Without the variable, or with
 * one it cannot read, it changes nothing. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static const int kColourCount = 6;
static const int kFirstLaunches = 3;

static int (*realRand)(void);
static int wanted = -1, other = -1;
static int picks;
static uintptr_t pickStart, pickEnd;

/* The C library's own rand; the copy through memcpy is how POSIX has a symbol turned into a
 * function pointer without a cast ISO C forbids. */
static void LookUpRand(void) {
    void* symbol = dlsym(RTLD_NEXT, "rand");
    memcpy(&realRand, &symbol, sizeof realRand);
}

static int FindProgram(struct dl_phdr_info* info, size_t size, void* data) {
    (void)size;
    *(uintptr_t*)data = info->dlpi_addr;
    return 1; /* the first one is the program itself */
}

__attribute__((constructor)) static void ReadSetting(void) {
    LookUpRand();
    const char* setting = getenv("KIVA_ONE_COLOUR");
    int index, far;
    unsigned long start, size;
    if (!realRand || !setting || sscanf(setting, "%d %d %lx %lx", &index, &far, &start, &size) != 4) return;
    if (index < 0 || index >= kColourCount || far < 0 || far >= kColourCount || size == 0) return;
    uintptr_t base = 0;
    dl_iterate_phdr(FindProgram, &base);
    pickStart = base + start;
    pickEnd = pickStart + size;
    wanted = index;
    other = far;
}

/* The colour of the launch that makes the nth pick (from 0): the first three come at the start,
 * each later one as a burst launches its successor. */
static int ColourOfPick(int n) {
    return n == 0 || (n >= kFirstLaunches && (n - kFirstLaunches) % 2 == 0) ? wanted : other;
}

int rand(void) {
    const uintptr_t caller = (uintptr_t)__builtin_return_address(0);
    if (!realRand) LookUpRand();
    int value = realRand();
    if (wanted >= 0 && caller >= pickStart && caller < pickEnd) {
        const int colour = ColourOfPick(picks++);
        while (value % kColourCount != colour) value = realRand();
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        fprintf(stderr, "one_colour: picked %d at %lld.%09ld\n", colour, (long long)now.tv_sec, now.tv_nsec);
    }
    return value;
}
