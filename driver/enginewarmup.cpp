/*
 * Runs the engine start on a member thread; the destructor's join can block until that start has
 * ended.
 */
#include "driver/enginewarmup.h"

#include "driver/fbclient.h"

EngineWarmUp::EngineWarmUp() : m_thread([] { fbclient::startInProcessEngine(); }) {}

EngineWarmUp::~EngineWarmUp() {
    m_thread.join();
}
