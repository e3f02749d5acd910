// The interposed functions must have the C library's own signatures, without fortified inline wrappers.
#undef _FORTIFY_SOURCE

#include "SystemCallMonitor.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

namespace
{
// Points to the counts of the calling thread's innermost live monitor, or null without one. Being
// thread-local, it needs no lock or atomic, which would disturb what is measured.
thread_local SystemCallMonitor::Counts* activeCounts = nullptr;

// The counter is chosen at compile time through a member pointer, so a wrapper adds just a null
// test and an increment.
template <std::size_t SystemCallMonitor::Counts::*Field>
void note() noexcept
{
    if (activeCounts != nullptr)
        ++(activeCounts->*Field);
}

/** The C library's own function of that name, looked up once. */
template <typename Function>
Function next(std::atomic<void*>& cache, const char* name) noexcept
{
    // Relaxed order is enough: threads racing here look up the same name and store the same
    // address, and no other data depends on it.
    void* function = cache.load(std::memory_order_relaxed);
    if (function == nullptr)
    {
        // RTLD_NEXT searches the objects loaded after this one. A default lookup could find the
        // wrapper itself and recurse without end.
        function = dlsym(RTLD_NEXT, name);
        cache.store(function, std::memory_order_relaxed);
    }
    return reinterpret_cast<Function>(function);
}

// Pairs a function with its cache and its type: ONDREL_NEXT(write) becomes
// next<decltype(&::write)>(writeNext, "write"), so a newly wrapped function needs a cache named
// this way.
#define ONDREL_NEXT(name) next<decltype(&::name)>(name##Next, #name)

// Constant-initialised, so they are already null if a wrapper is called before dynamic
// initialisation, for instance by a lock taken during start-up.
std::atomic<void*> pthread_mutex_lockNext{nullptr}, pthread_mutex_trylockNext{nullptr},
    pthread_rwlock_rdlockNext{nullptr}, pthread_rwlock_wrlockNext{nullptr}, pthread_cond_waitNext{nullptr},
    pthread_cond_timedwaitNext{nullptr}, sem_waitNext{nullptr}, sem_timedwaitNext{nullptr}, openNext{nullptr},
    open64Next{nullptr}, openatNext{nullptr}, openat64Next{nullptr}, fopenNext{nullptr}, fopen64Next{nullptr},
    writeNext{nullptr};

mode_t modeArgument(int flags, va_list arguments) noexcept
{
    // With none of these bits set, as for a plain O_RDONLY open, the argument list is not read and
    // the mode is 0.
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, unsigned int)) : 0;
}
} // namespace

// Remembers the monitor that was counting before. While this one lives it alone counts, and its
// calls are not added to the enclosing one's.
SystemCallMonitor::SystemCallMonitor() noexcept : enclosing(activeCounts)
{
    activeCounts = &calls;
}

// Monitors must end on the thread that created them and in reverse order, as local variables do;
// otherwise the restored pointer could refer to a monitor that is gone.
SystemCallMonitor::~SystemCallMonitor() noexcept
{
    activeCounts = enclosing;
}

using Counts = SystemCallMonitor::Counts;

// C linkage gives the wrappers the C library's symbol names, so that calls bind to them. Each
// counts before it forwards, so failed calls count too, and returns the result unchanged.
extern "C"
{
    int pthread_mutex_lock(pthread_mutex_t* mutex)
    {
        note<&Counts::locks>();
        return ONDREL_NEXT(pthread_mutex_lock)(mutex);
    }

    // An attempt that finds the mutex taken counts like one that succeeds.
    int pthread_mutex_trylock(pthread_mutex_t* mutex)
    {
        note<&Counts::locks>();
        return ONDREL_NEXT(pthread_mutex_trylock)(mutex);
    }

    int pthread_rwlock_rdlock(pthread_rwlock_t* lock)
    {
        note<&Counts::locks>();
        return ONDREL_NEXT(pthread_rwlock_rdlock)(lock);
    }

    int pthread_rwlock_wrlock(pthread_rwlock_t* lock)
    {
        note<&Counts::locks>();
        return ONDREL_NEXT(pthread_rwlock_wrlock)(lock);
    }

    // A wait counts once on entry, however long it lasts.
    int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        note<&Counts::locks>();
        return ONDREL_NEXT(pthread_cond_wait)(condition, mutex);
    }

    int pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex,
                               const struct timespec* until)
    {
        note<&Counts::locks>();
        return ONDREL_NEXT(pthread_cond_timedwait)(condition, mutex, until);
    }

    int sem_wait(sem_t* semaphore)
    {
        note<&Counts::locks>();
        return ONDREL_NEXT(sem_wait)(semaphore);
    }

    int sem_timedwait(sem_t* semaphore, const struct timespec* until)
    {
        note<&Counts::locks>();
        return ONDREL_NEXT(sem_timedwait)(semaphore, until);
    }

    // A variadic call cannot be forwarded as it came, so the mode is extracted and always passed
    // on; the C library ignores it when no file is created.
    int open(const char* path, int flags, ...)
    {
        note<&Counts::fileOpens>();
        va_list arguments;
        va_start(arguments, flags);
        const auto mode = modeArgument(flags, arguments);
        va_end(arguments);
        return ONDREL_NEXT(open)(path, flags, mode);
    }

    int open64(const char* path, int flags, ...)
    {
        note<&Counts::fileOpens>();
        va_list arguments;
        va_start(arguments, flags);
        const auto mode = modeArgument(flags, arguments);
        va_end(arguments);
        return ONDREL_NEXT(open64)(path, flags, mode);
    }

    int openat(int directory, const char* path, int flags, ...)
    {
        note<&Counts::fileOpens>();
        va_list arguments;
        va_start(arguments, flags);
        const auto mode = modeArgument(flags, arguments);
        va_end(arguments);
        return ONDREL_NEXT(openat)(directory, path, flags, mode);
    }

    int openat64(int directory, const char* path, int flags, ...)
    {
        note<&Counts::fileOpens>();
        va_list arguments;
        va_start(arguments, flags);
        const auto mode = modeArgument(flags, arguments);
        va_end(arguments);
        return ONDREL_NEXT(openat64)(directory, path, flags, mode);
    }

    // Wrapped separately because the C library may open the file through an internal call that
    // never reaches the open wrapper.
    FILE* fopen(const char* path, const char* mode)
    {
        note<&Counts::fileOpens>();
        return ONDREL_NEXT(fopen)(path, mode);
    }

    FILE* fopen64(const char* path, const char* mode)
    {
        note<&Counts::fileOpens>();
        return ONDREL_NEXT(fopen64)(path, mode);
    }

    // Counts calls, not bytes, for any descriptor.
    ssize_t write(int descriptor, const void* data, size_t size)
    {
        note<&Counts::writes>();
        return ONDREL_NEXT(write)(descriptor, data, size);
    }
}
