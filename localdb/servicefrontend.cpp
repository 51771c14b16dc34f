/*
 * Follows a service without a window: lines go to a callback while an event loop turns until the
 * work reports its end. Each view refers to the callback held by the WindowlessServices that
 * opened it, so that object must outlive its views.
 */
#include "localdb/servicefrontend.h"

#include <QEventLoop>

void ServiceView::setProgress(int, int) {}
void ServiceView::allowStop() {}
void ServiceView::forbidStop() {}

namespace {

// The service's own loop, without any window; it ends as soon as the work is over.
class WindowlessView : public ServiceView {
public:
    explicit WindowlessView(const std::function<void(const QString&)>& lines) : m_lines(lines) {}

    void setStatus(const QString& line) override {
        if (m_lines)
            m_lines(line);
    }
    void run() override {
        // finish() may come before run(); exiting a loop not yet started has no effect, so without
        // this flag the loop would never end.
        if (!m_over)
            m_loop.exec();
    }
    void finish(bool) override {
        m_over = true;
        m_loop.exit();
    }

private:
    const std::function<void(const QString&)>& m_lines;
    QEventLoop m_loop;
    bool m_over = false;
};

} // namespace

WindowlessServices::WindowlessServices(std::function<void(const QString&)> lines)
    : m_lines(std::move(lines)) {}

std::unique_ptr<ServiceView> WindowlessServices::openView(const QString&, bool) {
    return std::make_unique<WindowlessView>(m_lines);
}

void WindowlessServices::showError(const QString& text) {
    if (m_lines)
        m_lines(text);
}
