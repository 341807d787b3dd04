// Ends a long run cleanly on the user's interrupt (Ctrl+C; SIGTERM too on POSIX) for as long
// as the object lives, instead of killing the process half way.
#pragma once

#include <memory>

namespace platform {

class InterruptCatcher {
public:
    InterruptCatcher();
    ~InterruptCatcher();
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;

    // An interrupt came since the catcher was made.
    static bool Interrupted();

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};

}  // namespace platform
