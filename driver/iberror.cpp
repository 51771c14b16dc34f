/*
 * Stores the message a second time as UTF-8, so that the pointer from what() stays valid as long
 * as the exception.
 */
#include "driver/iberror.h"

EIBError::EIBError(const QString& message) : m_message(message), m_what(message.toUtf8()) {}

EIBInterBaseError::EIBInterBaseError(const QString& message, const QList<qint64>& errorCodes, int sqlCode)
    : EIBError(message), m_errorCodes(errorCodes), m_sqlCode(sqlCode) {}
