#pragma once

#include <atomic>

/**
    A value that one thread may write while another reads it, with no ordering between values.

    It behaves like a plain copyable value (assignment, conversion, copy), but every access is an
    atomic load or store with relaxed ordering, so a writer on one thread and a reader on the audio
    thread never race: the reader sees either the old or the new value, never a torn one. On common
    processors such loads and stores cost the same as plain ones.
*/
template <typename T>
class RelaxedAtomic
{
public:
    /** Creates the value. */
    constexpr RelaxedAtomic(T initialValue = T{}) noexcept : value(initialValue) {}

    /** Copies the other's current value. */
    RelaxedAtomic(const RelaxedAtomic& other) noexcept : value(other.load()) {}

    /** Stores the other's current value. */
    RelaxedAtomic& operator=(const RelaxedAtomic& other) noexcept
    {
        store(other.load());
        return *this;
    }

    /** Stores a new value. */
    RelaxedAtomic& operator=(T newValue) noexcept
    {
        store(newValue);
        return *this;
    }

    /** Returns the current value. */
    operator T() const noexcept { return load(); }

    /** Returns the current value. */
    T load() const noexcept { return value.load(std::memory_order_relaxed); }

    /** Stores a new value. */
    void store(T newValue) noexcept { value.store(newValue, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
};
