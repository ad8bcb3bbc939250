#pragma once

#include <memory>
#include <mutex>

// The process-wide instance of a replaceable service: the one installed with
// set() (tests install fakes), else a Default made on first use and kept, so
// that restoring the default (set(nullptr)) hands back the same object.
//
// Used from the service's own source file only, behind its shared() and
// setShared(). Any thread; the lock is taken alone and only to copy or replace
// the pointer. The state is never released: work may still ask for the service
// while the process shuts down.
template <class T, class Default = T>
class QJReplaceableShared
{
public:
    static std::shared_ptr<T> get()
    {
        State &s = state();
        std::lock_guard lock(s.mutex);
        if (s.installed)
            return s.installed;
        if (!s.fallback)
            s.fallback = std::make_shared<Default>();
        return s.fallback;
    }

    // nullptr restores the default.
    static void set(std::shared_ptr<T> instance)
    {
        State &s = state();
        std::lock_guard lock(s.mutex);
        s.installed = std::move(instance);
    }

private:
    struct State
    {
        std::mutex mutex;
        std::shared_ptr<T> installed;
        std::shared_ptr<T> fallback;
    };

    static State &state()
    {
        static auto *instance = new State;
        return *instance;
    }
};
