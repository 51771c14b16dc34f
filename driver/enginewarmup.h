#pragma once

#include <thread>

// Starts the in-process engine on a thread of its own while the caller goes on (the window is
// built and painted meanwhile): the first attachment after it, the window's check of its
// database, no longer pays for loading the client library and the engine. The engine serves
// that attachment once it is ready, whichever thread asks first. Waits for its thread on
// destruction.
class EngineWarmUp {
public:
    EngineWarmUp();
    ~EngineWarmUp();
    EngineWarmUp(const EngineWarmUp&) = delete;
    EngineWarmUp& operator=(const EngineWarmUp&) = delete;

private:
    std::thread m_thread;
};
