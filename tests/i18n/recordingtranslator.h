#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QTranslator>

// One text of the toolkit, as Qt asks a translator for it.
struct ToolkitText {
    QByteArray context;
    QByteArray source;
    QByteArray disambiguation;
    bool plural = false;

    bool operator==(const ToolkitText&) const = default;
};

inline size_t qHash(const ToolkitText& text, size_t seed = 0) {
    return qHashMulti(seed, text.context, text.source, text.disambiguation, text.plural);
}

// Notes every text Qt asks for and translates none, so that the translators
// behind it still answer. Installed last, it is asked first.
class RecordingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        QMutexLocker lock(&m_mutex);
        const ToolkitText text{context, sourceText, disambiguation, n >= 0};
        if (!m_seen.contains(text)) {
            m_seen.insert(text, true);
            m_texts.append(text);
        }
        return {};
    }
    bool isEmpty() const override { return false; }

    QList<ToolkitText> takeTexts() {
        QMutexLocker lock(&m_mutex);
        const QList<ToolkitText> texts = m_texts;
        m_texts.clear();
        m_seen.clear();
        return texts;
    }

private:
    mutable QMutex m_mutex;
    mutable QHash<ToolkitText, bool> m_seen;
    mutable QList<ToolkitText> m_texts;
};
