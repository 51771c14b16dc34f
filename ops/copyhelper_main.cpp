// gardebase-copy <sha256> <file> <copy> [<sha256> <file> <copy>...]: copies each file to its
// copy as provencopy does, in a process of its own so that a destination that stops answering
// (a network share gone, a disk pulled out) blocks this process, never the program: it kills
// this one when no progress comes. Says "copie <bytes>" after each piece, "erreur <why>" and
// status 1 when a copy could not be made.
#include "ops/provencopy.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

void say(const QString& line) {
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.size() % 3 != 0) {
        say(QStringLiteral("erreur Utilisation : gardebase-copy <sha256> <fichier> <copie> [...]"));
        return 1;
    }
    qint64 before = 0;
    for (qsizetype i = 0; i < arguments.size(); i += 3) {
        qint64 done = 0;
        const QString problem =
            provencopy::copy(arguments.at(i + 1), arguments.at(i + 2), arguments.at(i), [&](qint64 bytes) {
                done = bytes;
                say(QStringLiteral("copie %1").arg(before + bytes));
            });
        if (!problem.isEmpty()) {
            say(QStringLiteral("erreur ") + problem);
            return 1;
        }
        before += done;
    }
    return 0;
}
