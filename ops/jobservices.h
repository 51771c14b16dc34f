#pragma once

#include "localdb/servicefrontend.h"

#include <QMetaObject>
#include <QString>

#include <memory>

class OperationRun;
class TIBLocalDBSupport;

// The local services of one job, shown to whoever started it: the front end's own windows when
// it has some, otherwise their lines in the job's tool log (the temporary file the service
// writes named as the file the user knows) and their errors among the job's errors. Either way
// the first error explains a failure.
class JobServices {
public:
    // temporaryPattern/knownName: a regular expression for the temporary name in the services'
    // lines, and the name to show instead; none when empty.
    JobServices(OperationRun& run, TIBLocalDBSupport& support, const QString& temporaryPattern = QString(),
                const QString& knownName = QString());
    ~JobServices();
    JobServices(const JobServices&) = delete;
    JobServices& operator=(const JobServices&) = delete;

private:
    std::unique_ptr<ServiceFrontEnd> m_windowless;
    QMetaObject::Connection m_errors;
};
