#pragma once

#include <QString>

// The settings file holds one value per line and drops the blanks at both ends
// of a value when it reads it. A value that would not survive that (a log of
// several lines) is stored in an escaped form that reads back exactly.
namespace settingsvalue {

// Ordinary one-line values are returned unchanged, so files stay readable and
// compatible. Values with line breaks or other control characters become
// marker + text with "\\", "\r", "\n", "\t" and "\xHH" escapes; blanks at the end
// are escaped too so that reading does not drop them.
QString encode(const QString& value);

// The inverse of encode(); a value without the marker is returned unchanged.
QString decode(const QString& stored);

// Starts every escaped value.
inline constexpr char16_t marker[] = u"~ml~";

} // namespace settingsvalue
