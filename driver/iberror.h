#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>

// Errors raised by the database driver. Callers catch EIBError for any driver
// failure, EIBInterBaseError for what the client library or the server reported.
class EIBError : public std::exception {
public:
    explicit EIBError(const QString& message);

    QString Message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// An error status vector returned by the Firebird client library or the server.
// Message() is the text the client library composes from it ("msg\n-msg...").
class EIBInterBaseError : public EIBError {
public:
    EIBInterBaseError(const QString& message, const QList<qint64>& errorCodes, int sqlCode);

    // The ISC error codes of the status vector, in order (isc_arg_gds entries).
    const QList<qint64>& ErrorCodes() const { return m_errorCodes; }
    // The first ISC error code, 0 when there is none.
    qint64 IBErrorCode() const { return m_errorCodes.isEmpty() ? 0 : m_errorCodes.first(); }
    bool HasErrorCode(qint64 code) const { return m_errorCodes.contains(code); }
    int SQLCode() const { return m_sqlCode; }

private:
    QList<qint64> m_errorCodes;
    int m_sqlCode = 0;
};

// A failure detected by the driver itself: not attached, library not found,
// unknown parameter name...
class EIBClientError : public EIBError {
public:
    using EIBError::EIBError;
};
