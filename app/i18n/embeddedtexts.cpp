/*
 * Keeps named texts in one mutex-guarded hash that lives for the whole process. Registering and
 * finding build the same lower-case key, so a text stored under "A" and "PO" is found under "a"
 * and "po".
 */
#include "app/i18n/embeddedtexts.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct EmbeddedTextTable {
    QMutex mutex;
    QHash<QString, QByteArray> texts; // key: "name\ntype" in lower case
};

// Built on first use, so a module that registers during static initialisation finds it ready.
EmbeddedTextTable& table() {
    static EmbeddedTextTable instance;
    return instance;
}

QString keyFor(const QString& name, const QString& type) {
    return name.toLower() + QLatin1Char('\n') + type.toLower();
}

} // namespace

void RegisterEmbeddedText(const QString& name, const QString& type, const QByteArray& text) {
    EmbeddedTextTable& t = table();
    QMutexLocker lock(&t.mutex);
    t.texts.insert(keyFor(name, type), text);
}

bool FindEmbeddedText(const QString& name, const QString& type, QByteArray& text) {
    EmbeddedTextTable& t = table();
    QMutexLocker lock(&t.mutex);
    const auto found = t.texts.constFind(keyFor(name, type));
    if (found == t.texts.constEnd())
        return false;
    text = *found;
    return true;
}
