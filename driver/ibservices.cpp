/*
 * Runs one backup or restore at a time through a Firebird service manager and reads back its
 * output. Attach turns the "name=value" lines into a parameter block and opens the service;
 * StartBackup and StartRestore build an action block and pass it to start, which resets the state
 * of the run. The caller then repeats nextLine until it returns false. Each query of nextLine
 * carries what sendItems prepares: the wait limit and the input the service asked for in an
 * earlier reply, remembered in m_inputRequested.
 */
#include "driver/ibservices.h"

#include "driver/fbapi.h"
#include "driver/fbclient.h"
#include "driver/iberror.h"
#include "platform/pathstyle.h"

#include <QIODevice>

#include <vector>

namespace {

// Decides how a parameter is written to the block: as a string, as an integer, or as a bare tag
// without a value.
enum class ValueKind { Text, Number, Flag };

struct SpbName {
    const char* name;
    unsigned char tag;
    ValueKind kind;
};

// The parameters of a service manager attachment, by their names in the client
// library's headers (without the "isc_spb_" prefix).
constexpr SpbName spbNames[] = {
    {"user_name", isc_spb_user_name, ValueKind::Text},
    {"sys_user_name", isc_spb_sys_user_name, ValueKind::Text},
    {"sys_user_name_enc", isc_spb_sys_user_name_enc, ValueKind::Text},
    {"password", isc_spb_password, ValueKind::Text},
    {"password_enc", isc_spb_password_enc, ValueKind::Text},
    {"command_line", isc_spb_command_line, ValueKind::Text},
    {"db_name", isc_spb_dbname, ValueKind::Text},
    {"verbose", isc_spb_verbose, ValueKind::Flag},
    {"options", isc_spb_options, ValueKind::Number},
    {"connect_timeout", isc_spb_connect_timeout, ValueKind::Number},
    {"dummy_packet_interval", isc_spb_dummy_packet_interval, ValueKind::Number},
    {"sql_role_name", isc_spb_sql_role_name, ValueKind::Text},
    {"expected_db", isc_spb_expected_db, ValueKind::Text},
};

// Lengths in a reply come low byte first: the bytes 0x34 0x12 give 0x1234, that is 4660.
int littleEndian16(const unsigned char* bytes) {
    return bytes[0] | (bytes[1] << 8);
}

// Each byte is widened to quint32 before the shift, so a last byte of 0x80 or more does not land
// in the sign bit of an int; the result is never negative.
qint64 littleEndian32(const unsigned char* bytes) {
    return qint64(quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16) |
                  (quint32(bytes[3]) << 24));
}

} // namespace

ServiceLocation serviceLocationFor(const QString& databaseName) {
    using platform::DatabaseNameForm;
    if (platform::databaseNameForm(databaseName, platform::nativePathStyle()) == DatabaseNameForm::HostPath) {
        // The position is used as counted from 1. For "srv:/db/a.fdb" a position of 4 makes
        // left(3) give "srv" and mid(4) give "/db/a.fdb", so the colon itself falls in neither
        // part.
        const int colon = platform::ColonPos(databaseName);
        return {databaseName.left(colon - 1) + QStringLiteral(":service_mgr"), databaseName.mid(colon)};
    }
    return {QStringLiteral("service_mgr"), databaseName};
}

TIBServices::~TIBServices() {
    Detach();
}

// Works from m_params alone and needs no connection. Lines are written in their order in the list,
// and a line without a name is skipped.
QByteArray TIBServices::attachParameterBlock() const {
    fbapi::ParameterBlock block(Firebird::IXpbBuilder::SPB_ATTACH);
    block.tag(isc_spb_utf8_filename);
    for (const QString& line : m_params) {
        const fbapi::NamedParameter parameter = fbapi::splitParameter(line);
        if (parameter.name.isEmpty())
            continue;
        const SpbName* known = nullptr;
        for (const SpbName& candidate : spbNames) {
            if (parameter.name == QLatin1String(candidate.name))
                known = &candidate;
        }
        // An unknown name stops the attachment instead of being dropped, so a misspelt parameter
        // cannot go unnoticed.
        if (!known)
            throw EIBClientError(QStringLiteral("Paramètre de service inconnu : %1").arg(parameter.name));
        switch (known->kind) {
        case ValueKind::Text:
            block.text(known->tag, parameter.value);
            break;
        case ValueKind::Number:
            block.integer(known->tag, parameter.value.trimmed().toInt());
            break;
        // A flag is its tag alone: the value is not looked at, so leaving the line out is the way
        // to turn it off.
        case ValueKind::Flag:
            block.tag(known->tag);
            break;
        }
    }
    return block.bytes();
}

QByteArray TIBServices::backupParameterBlock(const BackupRequest& request) {
    fbapi::ParameterBlock block(Firebird::IXpbBuilder::SPB_START);
    block.tag(isc_action_svc_backup);
    block.text(isc_spb_dbname, request.databasePath);
    block.text(isc_spb_bkp_file, request.backupFile);
    // The progress lines that nextLine hands out depend on this tag; without it the service has
    // little or nothing to print.
    if (request.verbose)
        block.tag(isc_spb_verbose);
    block.integer(isc_spb_options, int(request.options));
    return block.bytes();
}

QByteArray TIBServices::restoreParameterBlock(const RestoreRequest& request) {
    fbapi::ParameterBlock block(Firebird::IXpbBuilder::SPB_START);
    block.tag(isc_action_svc_restore);
    block.text(isc_spb_bkp_file, request.backupFile);
    block.text(isc_spb_dbname, request.databasePath);
    if (request.verbose)
        block.tag(isc_spb_verbose);
    block.integer(isc_spb_options, int(request.options));
    // Left out when 0, which leaves the choice to the server instead of asking for a size of zero.
    if (request.pageSize != 0)
        block.integer(isc_spb_res_page_size, int(request.pageSize));
    if (request.pageBuffers != 0)
        block.integer(isc_spb_res_buffers, int(request.pageBuffers));
    return block.bytes();
}

// Does nothing when already attached, so a change to the parameters or the manager's name takes
// effect only after Detach.
void TIBServices::Attach() {
    if (m_service)
        return;
    // Built before the provider is obtained: an unknown parameter raises here, while there is no
    // reference to give back.
    const QByteArray block = attachParameterBlock();
    const QByteArray name = fbapi::toClient(m_serviceManager);
    Firebird::IProvider* provider = fbclient::master()->getDispatcher();
    fbapi::Status status;
    Firebird::IService* service =
        provider->attachServiceManager(&status, name.constData(), unsigned(block.size()),
                                       reinterpret_cast<const unsigned char*>(block.constData()));
    // Released before the status is checked, because check may raise and the reference would then
    // be lost.
    provider->release();
    status.check();
    // Set only after the check, so a failed attachment leaves Active false and Attach can be tried
    // again.
    m_service = service;
}

void TIBServices::Detach() {
    if (!m_service)
        return;
    // The member is cleared before the call, so the object counts as detached whatever the server
    // answers. Setting m_outputEnded and emptying m_pending drops what is left of an unfinished
    // run.
    Firebird::IService* service = m_service;
    m_service = nullptr;
    m_outputEnded = true;
    m_pending.clear();
    fbapi::Status status;
    service->detach(&status); // releases the interface when it succeeds
    // After a failed detach the reference is still held here and has to be dropped by hand.
    if (status.failed())
        service->release();
}

void TIBServices::StartBackup(const BackupRequest& request) {
    start(backupParameterBlock(request));
}

void TIBServices::StartRestore(const RestoreRequest& request) {
    start(restoreParameterBlock(request));
}

// Common end of both start methods. The state of the run is reset only once the service has
// accepted the request. The input source and the stop check are not reset: they carry over to the
// next run until the caller changes them.
void TIBServices::start(const QByteArray& block) {
    if (!m_service)
        throw EIBClientError(QStringLiteral("Le gestionnaire de services n'est pas connecté."));
    fbapi::Status status;
    m_service->start(&status, unsigned(block.size()),
                     reinterpret_cast<const unsigned char*>(block.constData()));
    status.check();
    m_outputEnded = false;
    m_pending.clear();
    // Nothing is read from the source until a reply of the new service asks for it.
    m_inputRequested = 0;
    m_bytesSent = 0;
}

// Builds the send block of one query: an optional wait limit, an optional piece of input, then the
// end marker. With neither part the block is empty. Reading advances the source, so each block has
// to be sent once and not rebuilt.
QByteArray TIBServices::sendItems() {
    QByteArray items;
    if (m_stopCheck) {
        // The wait item takes 7 bytes: its tag, the length 4 on two bytes, then the seconds low
        // byte first (1 second is 1, 0, 0, 0).
        items.append(char(isc_info_svc_timeout));
        items.append(char(4));
        items.append(char(0));
        for (int shift = 0; shift < 32; shift += 8)
            items.append(char((StopCheckSeconds >> shift) & 0xff));
    }
    if (!m_input || m_inputRequested <= 0) {
        if (!items.isEmpty())
            items.append(char(isc_info_end));
        return items;
    }
    // The next bytes of the source; none at all tells the service that its input has ended.
    const QByteArray data = m_input->read(qMin<qint64>(m_inputRequested, MaxInputChunk - items.size()));
    // An empty read is the end of the source only if nothing is left in it. With bytes still
    // available it is a read error, and sending it on would pass a cut-off backup for a complete
    // one.
    if (data.isEmpty() && m_input->bytesAvailable() > 0)
        throw EIBClientError(
            QStringLiteral("Lecture impossible du fichier de sauvegarde : %1").arg(m_input->errorString()));
    // The 4 extra bytes are the line tag, two length bytes and the end marker. At the largest,
    // with the wait item, that makes 7 + 65520 + 4 = 65531 bytes, which still fits in 16 bits.
    items.reserve(items.size() + data.size() + 4);
    items.append(char(isc_info_svc_line));
    items.append(char(data.size() & 0xff));
    items.append(char((data.size() >> 8) & 0xff));
    items.append(data);
    items.append(char(isc_info_end));
    // The request counts as answered even if fewer bytes were sent than asked for; a service that
    // wants more asks again in a later reply.
    m_inputRequested = 0;
    m_bytesSent += data.size();
    return items;
}

// Queries the service until a whole line is assembled or the output ends, so one call may take
// many queries and send much input on the way.
bool TIBServices::nextLine(QString& line) {
    if (!m_service || m_outputEnded)
        return false;
    // A service that reads from its client asks for its input in the replies: it is then
    // asked for both, so that neither side waits for the other.
    const unsigned char outputOnly[] = {isc_info_svc_line};
    const unsigned char withInput[] = {isc_info_svc_stdin, isc_info_svc_line};
    const unsigned char* items = m_input ? withInput : outputOnly;
    const unsigned itemsSize = m_input ? sizeof withInput : sizeof outputOnly;
    std::vector<unsigned char> reply(QueryBufferSize);
    for (;;) {
        // Checked before sendItems, so no input is taken from the source once a stop is wanted.
        // Raising does not detach the service; that remains for the caller to do.
        if (m_stopCheck && m_stopCheck())
            throw EIBClientError(QString::fromUtf8(StoppedText));
        const QByteArray send = sendItems();
        fbapi::Status status;
        m_service->query(&status, unsigned(send.size()),
                         reinterpret_cast<const unsigned char*>(send.constData()), itemsSize, items,
                         unsigned(reply.size()), reply.data());
        status.check();

        bool truncated = false;
        bool timedOut = false; // the service had nothing to say within the query's wait
        bool gotLine = false;
        bool emptyLine = false;
        const unsigned char* item = reply.data();
        const unsigned char* end = reply.data() + reply.size();
        // Walks the items of the reply. Each branch tests that its fixed-size part lies within the
        // buffer before reading it, and an item that fails the test ends the walk.
        while (item < end && *item != isc_info_end) {
            const unsigned char tag = *item++;
            if (tag == isc_info_svc_stdin && item + 4 <= end) {
                m_inputRequested = littleEndian32(item);
                item += 4;
            } else if (tag == isc_info_svc_line && item + 2 <= end) {
                // The announced length is cut to what remains of the buffer, so the copy cannot
                // run past the reply.
                const int length = qMin<int>(littleEndian16(item), int(end - item - 2));
                m_pending.append(reinterpret_cast<const char*>(item + 2), length);
                item += 2 + length;
                // Tested after the append: a zero-length item counts as empty only when no earlier
                // piece is waiting. After a truncated piece it completes that line instead.
                if (m_pending.isEmpty())
                    emptyLine = true;
                else
                    gotLine = true;
            } else if (tag == isc_info_svc_timeout) {
                // A query that timed out never finishes a line or the output; any text received
                // stays in m_pending and the loop asks again.
                timedOut = true;
            } else if (tag == isc_info_truncated) {
                // The rest of the line comes with the next query: "Restor" from a truncated reply
                // and "ing" from the next are returned as "Restoring".
                truncated = true;
                break;
            } else if (tag == isc_info_data_not_ready) {
                break;
            } else {
                break; // nothing else was asked for
            }
        }
        if (gotLine && !truncated && !timedOut) {
            // Converted only once the line is whole, so a character whose bytes were split between
            // two replies is still decoded correctly.
            line = fbapi::fromClient(m_pending.constData(), int(m_pending.size()));
            m_pending.clear();
            return true;
        }
        // No line and no request for input: the service has ended.
        if (emptyLine && !truncated && !timedOut && m_inputRequested <= 0) {
            // An empty line that comes with a request for input is not the end: the loop goes
            // round again and sendItems delivers the data.
            m_outputEnded = true;
            return false;
        }
    }
}
