#pragma once

#include <cstddef>

/**
    Counts the blocking and file system calls the calling thread makes while a monitor is alive:
    mutex, read-write lock, condition and semaphore waits, file opens and writes.

    The test executable that links SystemCallMonitor.cpp interposes those C library functions; other
    threads, and all times without a live monitor, pass straight through uncounted.
*/
class SystemCallMonitor
{
public:
    struct Counts
    {
        std::size_t locks = 0;     ///< pthread mutex and rwlock acquisitions, condition and semaphore waits
        std::size_t fileOpens = 0; ///< open, openat, fopen and their 64-bit forms
        std::size_t writes = 0;    ///< write calls, as logging and printing end in
    };

    /** Starts counting the calling thread's calls. */
    SystemCallMonitor() noexcept;

    /** Stops counting; an enclosing monitor, if any, counts again. */
    ~SystemCallMonitor() noexcept;

    SystemCallMonitor(const SystemCallMonitor&) = delete;
    SystemCallMonitor& operator=(const SystemCallMonitor&) = delete;

    /** The calls counted so far. */
    const Counts& counts() const noexcept { return calls; }

private:
    Counts calls;
    Counts* enclosing = nullptr;
};
