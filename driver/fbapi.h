#pragma once

// The Firebird headers, for the driver's own sources only. They are taken from
// a system include folder so that their own warnings stay theirs.
#include <firebird/Interface.h>
#include <ibase.h>

#include <QByteArray>
#include <QString>

namespace fbapi {

// A status for one call or a few calls of the client library, disposed of at
// the end of its scope.
class Status {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::CheckStatusWrapper* operator&() { return &m_wrapper; }
    bool failed() const { return (m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    // Raises EIBInterBaseError when the status holds an error.
    void check();
    void clear() { m_wrapper.init(); }

private:
    Firebird::IStatus* m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

// Raises the error that the status holds as an EIBInterBaseError.
[[noreturn]] void raise(Firebird::IStatus* status);

// The text the client library composes for a status ("msg\n-msg...").
QString formatStatus(Firebird::IStatus* status);

// A parameter block under construction (IXpbBuilder of the given kind).
class ParameterBlock {
public:
    explicit ParameterBlock(unsigned kind);
    ~ParameterBlock();
    ParameterBlock(const ParameterBlock&) = delete;
    ParameterBlock& operator=(const ParameterBlock&) = delete;

    void tag(unsigned char tag);
    void integer(unsigned char tag, int value);
    void text(unsigned char tag, const QString& value);
    QByteArray bytes();

private:
    Status m_status;
    Firebird::IXpbBuilder* m_builder;
};

// Names, paths and parameter texts as the client library expects them: UTF-8,
// announced by isc_dpb_utf8_filename / isc_spb_utf8_filename.
inline QByteArray toClient(const QString& text) {
    return text.toUtf8();
}
inline QString fromClient(const char* text, int length = -1) {
    return QString::fromUtf8(text, length);
}

// A "name=value" parameter line split at its first '='; the name trimmed and in
// lower case, without an "isc_dpb_"/"isc_spb_"-style prefix.
struct NamedParameter {
    QString name;
    QString value;
    bool hasValue = false;
};
NamedParameter splitParameter(const QString& line);

} // namespace fbapi
