/* An LD_PRELOAD allocation counter for the viewer benchmark: every malloc, calloc, realloc and
 * aligned allocation of the process adds one to a counter kept in a shared file mapping, so the
 * benchmark can read it while the program runs. The file is named by VIEWER_MALLOC_COUNT_FILE. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* p, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);
extern void __libc_free(void* p);

static uint64_t earlyCount; /* before the mapping exists */
static volatile uint64_t* counter = &earlyCount;

__attribute__((constructor)) static void MapCounter(void) {
    const char* path = getenv("VIEWER_MALLOC_COUNT_FILE");
    if (path == NULL) return;
    int fd = open(path, O_RDWR | O_CREAT, 0600);
    if (fd < 0) return;
    if (ftruncate(fd, sizeof(uint64_t)) == 0) {
        void* map = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            *(volatile uint64_t*)map = earlyCount;
            counter = map;
        }
    }
    close(fd);
}

static void Count(void) {
    __atomic_add_fetch(counter, 1, __ATOMIC_RELAXED);
}

void* malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    Count();
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    Count();
    void* p = __libc_memalign(alignment, size);
    if (p == NULL) return 12; /* ENOMEM */
    *out = p;
    return 0;
}
void free(void* p) {
    __libc_free(p);
}
