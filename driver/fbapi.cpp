/*
 * Wraps the client library's status and parameter block objects so that they are disposed of with
 * their scope and report failures as exceptions. Each ParameterBlock call passes its own Status to
 * the builder and checks it at once, so a failed insert never goes unnoticed until the block is
 * used.
 */
#include "driver/fbapi.h"

#include "driver/fbclient.h"
#include "driver/iberror.h"

#include <QList>

namespace fbapi {

Status::Status() : m_status(fbclient::master()->getStatus()), m_wrapper(m_status) {}

Status::~Status() {
    m_status->dispose();
}

void Status::check() {
    if (failed())
        raise(&m_wrapper);
}

QString formatStatus(Firebird::IStatus* status) {
    char buffer[4096];
    const unsigned length =
        fbclient::master()->getUtilInterface()->formatStatus(buffer, sizeof buffer - 1, status);
    // At most 4095 bytes are read, even if the reported length is larger.
    return QString::fromLocal8Bit(buffer, int(qMin<unsigned>(length, sizeof buffer - 1)));
}

void raise(Firebird::IStatus* status) {
    QList<qint64> codes;
    const intptr_t* vector = status->getErrors();
    // Entries are a kind followed by one value, except isc_arg_cstring, which has a length and a
    // pointer. A gds entry at 0 followed by a cstring at 2 moves i to 2, then to 5. A null vector
    // gives no codes.
    for (int i = 0; vector && vector[i] != isc_arg_end;) {
        if (vector[i] == isc_arg_gds)
            codes.append(qint64(vector[i + 1]));
        i += vector[i] == isc_arg_cstring ? 3 : 2;
    }
    throw EIBInterBaseError(formatStatus(status), codes, fbclient::sqlCode(vector));
}

// m_status is declared before m_builder, so it already exists when this initialiser passes it on.
ParameterBlock::ParameterBlock(unsigned kind)
    : m_builder(fbclient::master()->getUtilInterface()->getXpbBuilder(&m_status, kind, nullptr, 0)) {
    m_status.check();
}

ParameterBlock::~ParameterBlock() {
    m_builder->dispose();
}

void ParameterBlock::tag(unsigned char tag) {
    m_builder->insertTag(&m_status, tag);
    m_status.check();
}

void ParameterBlock::integer(unsigned char tag, int value) {
    m_builder->insertInt(&m_status, tag, value);
    m_status.check();
}

void ParameterBlock::text(unsigned char tag, const QString& value) {
    const QByteArray bytes = toClient(value);
    m_builder->insertBytes(&m_status, tag, bytes.constData(), unsigned(bytes.size()));
    m_status.check();
}

QByteArray ParameterBlock::bytes() {
    const unsigned length = m_builder->getBufferLength(&m_status);
    m_status.check();
    const unsigned char* buffer = m_builder->getBuffer(&m_status);
    m_status.check();
    // Copies the bytes, since the builder's buffer goes away with the builder.
    return QByteArray(reinterpret_cast<const char*>(buffer), int(length));
}

// Only the name is normalised; the value keeps its spaces and any further '='. " ISC_DPB_Password
// =a=b" gives the name "password" and the value "a=b".
NamedParameter splitParameter(const QString& line) {
    NamedParameter parameter;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    parameter.name = (equals < 0 ? line : line.left(equals)).trimmed().toLower();
    // Each of these prefixes is 8 characters long, which is the count removed.
    for (const char* prefix : {"isc_dpb_", "isc_spb_", "isc_tpb_"}) {
        if (parameter.name.startsWith(QLatin1String(prefix)))
            parameter.name.remove(0, 8);
    }
    if (equals >= 0) {
        parameter.value = line.mid(equals + 1);
        parameter.hasValue = true;
    }
    return parameter;
}

} // namespace fbapi
