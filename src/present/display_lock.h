// The display's lock: an ordinary mutex, since it is held across display
// calls, which may take a while. Never held together with the model's.
#pragma once

#include <cassert>
#include <mutex>

#include "model/model_lock.h"

class DisplayMutex {
  public:
    void lock() {
        assert(holder_.notHeld() && "the display's lock is not recursive");
        mutex_.lock();
        holder_.took();
    }
    void unlock() {
        holder_.leaves();
        mutex_.unlock();
    }
    bool held() const noexcept { return holder_.held(); }
    bool notHeld() const noexcept { return holder_.notHeld(); }

  private:
    std::mutex mutex_;
    LockHolder holder_;
};
