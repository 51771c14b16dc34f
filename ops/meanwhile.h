#pragma once

#include <QEventLoop>
#include <QThread>

#include <memory>
#include <utility>

// Work that takes as long as a file or a database is large (a hash, rows counted) runs on a
// thread of its own while the calling thread's event loop turns: the window keeps answering.
namespace meanwhile {

// Runs work on a thread of its own and returns once it is done. The work must not touch what
// the event loop's handlers may change meanwhile.
template <typename Work> void run(Work&& work) {
    std::unique_ptr<QThread> thread(QThread::create(std::forward<Work>(work)));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
}

} // namespace meanwhile
