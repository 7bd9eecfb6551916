#pragma once

#include <memory>

namespace Basalt::detail {

// One T kept per thread between uses, so that its buffers, already mapped, serve again. The
// kept one is freed when the thread ends; whatever is left after that is simply dropped, so a
// T may be given back while the thread's other thread-local objects are being destroyed.
template <typename T>
class ThreadSpare {
public:
    // The kept T, if any; the slot is empty afterwards.
    static std::unique_ptr<T> take() {
        Slot& s = slot();
        std::unique_ptr<T> kept(s.kept);
        s.kept = nullptr;
        return kept;
    }

    // Keeps the T unless one is kept already or the thread is ending.
    static void keep(std::unique_ptr<T> spare) {
        Slot& s = slot();
        if (s.closed || s.kept) return;
        // Constructed on first use here, destroyed when the thread ends: frees what is kept.
        thread_local Closer closer;
        s.kept = spare.release();
    }

private:
    // Trivially destructible: still usable while thread-local objects are destroyed.
    struct Slot {
        T* kept = nullptr;
        bool closed = false;
    };
    struct Closer {
        ~Closer() {
            Slot& s = slot();
            delete s.kept;
            s.kept = nullptr;
            s.closed = true;
        }
    };
    static Slot& slot() {
        thread_local Slot s;
        return s;
    }
};

}  // namespace Basalt::detail
