#include "app/closewhenidle.h"

#include "window/tfmain.h"

namespace {

// How often a refused close is tried again while an operation runs.
constexpr int RetryIntervalMs = 200;

} // namespace

CloseWhenIdle::CloseWhenIdle(TFMain& window, QObject* parent) : QObject(parent), m_window(window) {
    m_retry.setInterval(RetryIntervalMs);
    connect(&m_retry, &QTimer::timeout, this, &CloseWhenIdle::tryClose);
}

void CloseWhenIdle::request() {
    tryClose();
}

void CloseWhenIdle::tryClose() {
    if (!m_window.busy())
        m_window.close();
    if (m_window.isVisible())
        m_retry.start();
    else
        m_retry.stop();
}
