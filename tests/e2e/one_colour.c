/* Preloaded into the program by the look tests, so that every firecracker bursts in one colour
 * and each colour can be judged on its own:
 *
 *   LD_PRELOAD=bin/one_colour.so KIVA_ONE_COLOUR="INDEX START SIZE" kiva /s
 *
 * INDEX is the colour's place in the launch's table (0..5); START and SIZE (hexadecimal, as nm
 * prints them) are where the launch's code lies in the executable. A rand() called from there
 * picks the colour, so only it is steered: it draws until a value that picks INDEX. Every other
 * call (the launch's fractions, the sparks, smoke and flame) gets the generator's own values,
 * so positions, speeds and quadrants are as random as ever. Each steered pick writes
 * "one_colour: picked INDEX" to the standard error stream, so a test sees that it worked.
 * Without the variable, or with one it cannot read, it changes nothing. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const int kColourCount = 6;

static int (*realRand)(void);
static int wanted = -1;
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
    int index;
    unsigned long start, size;
    if (!realRand || !setting || sscanf(setting, "%d %lx %lx", &index, &start, &size) != 3) return;
    if (index < 0 || index >= kColourCount || size == 0) return;
    uintptr_t base = 0;
    dl_iterate_phdr(FindProgram, &base);
    pickStart = base + start;
    pickEnd = pickStart + size;
    wanted = index;
}

int rand(void) {
    const uintptr_t caller = (uintptr_t)__builtin_return_address(0);
    if (!realRand) LookUpRand();
    int value = realRand();
    if (wanted >= 0 && caller >= pickStart && caller < pickEnd) {
        while (value % kColourCount != wanted) value = realRand();
        fprintf(stderr, "one_colour: picked %d\n", wanted);
    }
    return value;
}
