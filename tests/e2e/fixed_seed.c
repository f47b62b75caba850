/* Preloaded into the program by tests and measurements that compare runs frame for frame:
 *
 *   LD_PRELOAD=bin/fixed_seed.so KIVA_SEED=N TARN_FRAME_STEP=S kiva /s
 *
 * The program seeds the C library's generator once, from the clock; this srand seeds it with N
 * instead, so that two runs with the same N and the same fixed frame step launch, fly and burst
 * the same fireworks on the same frames. Without the variable, or with one it cannot read, the
 * program's own seed is kept. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

void srand(unsigned seed) {
    void (*realSrand)(unsigned);
    void* symbol = dlsym(RTLD_NEXT, "srand");
    memcpy(&realSrand, &symbol, sizeof realSrand);
    const char* fixed = getenv("KIVA_SEED");
    char* end = NULL;
    const unsigned long value = fixed ? strtoul(fixed, &end, 10) : 0;
    if (fixed && end != fixed && *end == '\0') seed = (unsigned)value;
    realSrand(seed);
}
