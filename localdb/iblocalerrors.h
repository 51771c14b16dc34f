#pragma once

#include "driver/iberror.h"

// An error of the local database support component (disabled access, no
// attached database, no empty-database archive...). It is a driver error, so
// whoever attaches or calls the component reports it like the driver's own.
class EIBLocalException : public EIBError {
public:
    using EIBError::EIBError;
};
