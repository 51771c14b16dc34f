#pragma once

#include "settings/forminfotypes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class SettingsFile;

// How each kind of control keeps its value in the settings file.
//
// Keys of plain values live in the form's section (named after the form), under
// the control's objectName. Lists (list widgets, combo-box items) have a section
// of their own named after the control; the lines of a text edit have one named
// form name + "-" + control name.
//
// Besides Qt's own widgets, two kinds of this program's widgets are recognised by
// their properties, so that they need not be known here:
//  - a file-name edit: a QWidget with QString properties "fileName" and "initialDir";
//  - a directory edit: a QWidget with a QString property "directory".
namespace controlvalues {

struct Context {
    SettingsFile& ini;
    QString formSection;
    // The default-folder rule, applied to folder values read back.
    std::function<QString(QObject* control, const QString& folder)> defaultFolder;
};

struct ControlKind {
    TSaveEdit kind;
    bool (*matches)(const QObject* control);
    void (*load)(const Context& context, QObject* control);
    void (*save)(const Context& context, QObject* control);
    // False for the kinds after which other kinds of the same control follow
    // (a text edit's lines, a combo box's value after its list).
    bool endsSearch;
};

// The kinds in the order in which a control is offered to them when its value
// is restored, and when it is saved.
const QList<const ControlKind*>& readersInOrder();
const QList<const ControlKind*>& writersInOrder();

using KindQuery = std::function<bool(QObject* control, TSaveEdit kind)>;

// Column widths of tables and trees, and splitter positions, handled before the
// kinds above. True for a splitter: nothing else is done with it.
bool restoreSizes(const Context& context, QObject* control, const KindQuery& isKindSaved, bool saveSizes);
bool saveSizes(const Context& context, QObject* control, const KindQuery& isKindSaved, bool saveSizes);

// A control whose inner parts are its own business (the line edit inside a
// combo box, the cells of a table): the walk over a form does not enter it.
bool isSelfContained(const QObject* control);

// Dates and times as text in the user's format, with four-digit years.
QString dateTimeText(const QDateTime& value);
QDateTime dateTimeFromText(const QString& text);

// One table row as one line: cells joined by commas, with '%', ',', quotes and
// characters up to the space written as %XX so that the line reads back exactly.
QString rowText(const QStringList& cells);
QStringList rowCells(const QString& text);

} // namespace controlvalues
