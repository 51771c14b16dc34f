#pragma once

#include <QString>

#include <functional>

// One file copied to another place so that the copy is proven, not hoped for: written under a
// temporary name beside its final one, flushed to the device, read back from the device and
// compared with the SHA-256 it must have, and only then renamed into place (replacing an older
// copy of that name in one step). Whatever goes wrong, nothing is left under the final name
// that was not there before, and an older copy of that name is untouched.
namespace provencopy {

// The temporary name a copy to destination is written under: hidden, beside it.
QString temporaryPrefix(const QString& destination);

// Why a copy is not where it was written: its disk went away meanwhile.
QString vanishedReason(const QString& folder);

// Removes what a copy to destination killed half-way left under its temporary names.
void removeLeftovers(const QString& destination);

// progress(bytes) after each piece written. Empty on success, otherwise why, in French.
QString copy(const QString& source, const QString& destination, const QString& sha256,
             const std::function<void(qint64)>& progress = {});

} // namespace provencopy
