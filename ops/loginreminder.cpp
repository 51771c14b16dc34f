#include "ops/loginreminder.h"

namespace loginreminder {

QString apply(bool, const QString&) {
    return {};
}

} // namespace loginreminder
