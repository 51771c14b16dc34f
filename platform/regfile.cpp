#include "platform/regfile.h"

#include <QFile>

namespace platform {

RegFile RegFile::parse(const QByteArray& bytes) {
    Q_UNUSED(bytes);
    return RegFile();
}

RegFile RegFile::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return RegFile();
    return parse(file.readAll());
}

bool RegFile::keyExists(const QString& keyPath) const {
    return m_keys.contains(keyPath.toLower());
}

std::optional<QString> RegFile::stringValue(const QString& keyPath, const QString& valueName) const {
    const auto key = m_keys.constFind(keyPath.toLower());
    if (key == m_keys.constEnd())
        return std::nullopt;
    const auto value = key->values.constFind(valueName.toLower());
    if (value == key->values.constEnd())
        return std::nullopt;
    return *value;
}

} // namespace platform
