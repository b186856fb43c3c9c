// The one way the model changes, whoever changes it: an event export, a
// button, the frame loop's settling and write-back. Take the model's lock,
// look whether the change is accepted, change, check what must hold, release
// the lock, then free what the change replaced: no one frees memory, and no
// one calls the client or the display, while holding the lock. Waking the
// plugin thread after an event is the caller's (plugin/events.cpp).
#pragma once

#include <cassert>
#include <mutex>
#include <utility>

#include "model/model.h"

enum class Accept {
    // Events: nothing changes before start-up or from shutdown on.
    WhileAccepting,
    // The plugin's own changes, and what the client registers before start-up.
    Always,
};

// `change(Model&, Released&)` runs under the lock. True when it ran.
template <typename Change>
bool changeModel(Model& m, Accept accept, Change&& change) {
    assert(m.lock.notHeld());
    Released released;
    {
        std::lock_guard<ModelLock> hold(m.lock);
        if (accept == Accept::WhileAccepting && !m.accepting)
            return false;
        std::forward<Change>(change)(m, released);
        checkModel(m);
    }
    return true;
}
