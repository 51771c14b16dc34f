/*
 * Copies the state of Qt controls to and from the settings file, mostly under the control's object
 * name in the form's section. Each ControlKind record joins a type test to a loader and a saver,
 * and readersInOrder and writersInOrder hand out the same records in two different orders. Loaders
 * and savers cast without checking, so the record's test must have accepted the control first.
 * Column widths and splitter positions are handled apart, by restoreSizes and saveSizes. The text
 * conversions at the end are shared by the date and grid kinds and must stay exact inverses, or
 * stored values no longer load.
 */
#include "settings/controlvalues.h"

#include "settings/usersettings.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

namespace controlvalues {

namespace {

// A damaged row count must not make a table allocate millions of rows.
constexpr int maximumGridRows = 65536;

// This name is the storage key, so renaming a control in the program leaves its stored value
// behind unread.
QString nameOf(const QObject* control) {
    return control->objectName();
}

// Looks at declared properties, inherited ones included. A dynamic property added by setProperty
// is not found.
bool hasProperty(const QObject* object, const char* name) {
    return object->metaObject()->indexOfProperty(name) >= 0;
}

// --- which control is of which kind -------------------------------------------

bool isCheckBox(const QObject* c) {
    return qobject_cast<const QCheckBox*>(c) != nullptr;
}
bool isRadioButton(const QObject* c) {
    return qobject_cast<const QRadioButton*>(c) != nullptr;
}
// A tool button that cannot be checked has no state to keep.
bool isSpeedButton(const QObject* c) {
    const auto* button = qobject_cast<const QToolButton*>(c);
    return button != nullptr && button->isCheckable();
}
// Radio buttons nested deeper, inside a panel within the box, are not counted.
QList<QRadioButton*> groupBoxRadios(const QObject* c) {
    const auto* box = qobject_cast<const QGroupBox*>(c);
    if (box == nullptr)
        return {};
    return box->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
}
// A group box without direct radio buttons is not a radio group. The buttons themselves still
// satisfy isRadioButton, so they can be stored one by one as well.
bool isRadioGroup(const QObject* c) {
    return qobject_cast<const QButtonGroup*>(c) != nullptr || !groupBoxRadios(c).isEmpty();
}
// Overlaps with isMemo and isRichEdit on purpose of type alone: a multi-line edit satisfies this
// test and one of those.
bool isTextEdit(const QObject* c) {
    return qobject_cast<const QLineEdit*>(c) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(c) != nullptr || qobject_cast<const QTextEdit*>(c) != nullptr;
}
bool isDateEdit(const QObject* c) {
    return qobject_cast<const QDateEdit*>(c) != nullptr;
}
// QDateEdit derives from QDateTimeEdit and has to be excluded here, while a QTimeEdit passes as a
// date and time picker.
bool isDateTimePicker(const QObject* c) {
    return qobject_cast<const QDateTimeEdit*>(c) != nullptr && !isDateEdit(c);
}
// QDoubleSpinBox is not a QSpinBox, so fractional spin boxes are not matched.
bool isSpinEdit(const QObject* c) {
    return qobject_cast<const QSpinBox*>(c) != nullptr;
}
// Recognised by its properties rather than its class, so a widget declaring both is treated as a
// file name field.
bool isFileNameEdit(const QObject* c) {
    return c->isWidgetType() && hasProperty(c, "fileName") && hasProperty(c, "initialDir");
}
bool isDirectoryEdit(const QObject* c) {
    return c->isWidgetType() && hasProperty(c, "directory");
}
bool isListBox(const QObject* c) {
    return qobject_cast<const QListWidget*>(c) != nullptr;
}
bool isComboBox(const QObject* c) {
    return qobject_cast<const QComboBox*>(c) != nullptr;
}
bool isPageControl(const QObject* c) {
    return qobject_cast<const QTabWidget*>(c) != nullptr || qobject_cast<const QStackedWidget*>(c) != nullptr;
}
bool isPopupMenu(const QObject* c) {
    return qobject_cast<const QMenu*>(c) != nullptr;
}
bool isMemo(const QObject* c) {
    return qobject_cast<const QPlainTextEdit*>(c) != nullptr;
}
bool isRichEdit(const QObject* c) {
    return qobject_cast<const QTextEdit*>(c) != nullptr;
}
bool isStringGrid(const QObject* c) {
    return qobject_cast<const QTableWidget*>(c) != nullptr;
}

// --- small helpers -----------------------------------------------------------

QString plainText(const QObject* c) {
    if (const auto* line = qobject_cast<const QLineEdit*>(c))
        return line->text();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(c))
        return plain->toPlainText();
    // Whatever is neither a line nor a plain text edit must be a QTextEdit here, as the cast
    // result is used without a null test.
    return qobject_cast<const QTextEdit*>(c)->toPlainText();
}

void setPlainText(QObject* c, const QString& text) {
    if (plainText(c) == text)
        return; // a rich text keeps its formatting when nothing changed
    if (auto* line = qobject_cast<QLineEdit*>(c))
        line->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(c))
        plain->setPlainText(text);
    else
        qobject_cast<QTextEdit*>(c)->setPlainText(text);
}

// The position in this list is what gets stored as the group's index. Adding or reordering buttons
// therefore changes what an already stored number selects.
QList<QAbstractButton*> radioGroupButtons(QObject* c) {
    if (auto* group = qobject_cast<QButtonGroup*>(c))
        return group->buttons();
    QList<QAbstractButton*> buttons;
    for (QRadioButton* radio : groupBoxRadios(c))
        buttons.append(radio);
    return buttons;
}

int radioGroupIndex(QObject* c) {
    const QList<QAbstractButton*> buttons = radioGroupButtons(c);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i)->isChecked())
            return int(i);
    }
    return -1;
}

// An index outside the list clears the selection. That includes the -1 which radioGroupIndex
// returns when nothing is checked, so an empty choice survives a save and a load.
void setRadioGroupIndex(QObject* c, int index) {
    const QList<QAbstractButton*> buttons = radioGroupButtons(c);
    if (index >= 0 && index < buttons.size()) {
        buttons.at(index)->setChecked(true);
        return;
    }
    // No selection: an exclusive group refuses to uncheck its last button.
    auto* group = qobject_cast<QButtonGroup*>(c);
    const bool exclusive = group != nullptr && group->exclusive();
    if (exclusive)
        group->setExclusive(false);
    for (QAbstractButton* button : buttons) {
        // Radio buttons in a plain group box have no QButtonGroup; their own auto-exclusive flag
        // is what refuses the uncheck, so it is lifted for a moment and restored.
        const bool autoExclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(autoExclusive);
    }
    if (exclusive)
        group->setExclusive(true);
}

QString listCurrentText(const QListWidget* list) {
    return list->currentItem() != nullptr ? list->currentItem()->text() : QString();
}

QStringList listItems(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

QStringList comboItems(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

// Gives each multi-line text a name of its own per form: form section "Main" and control "Notes"
// give "Main-Notes".
QString memoSection(const Context& context, const QObject* c) {
    return context.formSection + u'-' + nameOf(c);
}

// Goes down into submenus. An action that opens a submenu is not visited itself, and one without
// an object name is skipped because it would have no key of its own.
void forEachCheckableItem(QMenu* menu, const std::function<void(QAction*)>& visit) {
    for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr)
            forEachCheckableItem(action->menu(), visit);
        else if (action->isCheckable() && !action->objectName().isEmpty())
            visit(action);
    }
}

// Items of a submenu are also prefixed with the outer menu's name, since the load and save
// functions pass that menu: "pmList" and "actSort" give "pmList_actSort".
QString popupKey(const QObject* menu, const QAction* item) {
    return nameOf(menu) + u'_' + item->objectName();
}

// --- loading and saving, kind by kind ----------------------------------------

void loadCheck(const Context& x, QObject* c) {
    auto* box = qobject_cast<QCheckBox*>(c);
    box->setChecked(x.ini.readBool(x.formSection, nameOf(c), box->isChecked()));
}
void saveCheck(const Context& x, QObject* c) {
    x.ini.writeBool(x.formSection, nameOf(c), qobject_cast<QCheckBox*>(c)->isChecked());
}

// With no stored value the button becomes checked, unlike a check box, which keeps its state.
// Setting false on the checked button of an exclusive group has no effect in Qt; the group changes
// when the button stored as true is set.
void loadRadio(const Context& x, QObject* c) {
    qobject_cast<QRadioButton*>(c)->setChecked(x.ini.readBool(x.formSection, nameOf(c), true));
}
void saveRadio(const Context& x, QObject* c) {
    x.ini.writeBool(x.formSection, nameOf(c), qobject_cast<QRadioButton*>(c)->isChecked());
}

void loadSpeedButton(const Context& x, QObject* c) {
    auto* button = qobject_cast<QToolButton*>(c);
    button->setChecked(x.ini.readBool(x.formSection, nameOf(c), true));
    // setChecked emits toggled but not clicked, so the handlers of a real click are run by hand,
    // and just for a button that ends up pressed.
    if (button->isChecked())
        Q_EMIT button->clicked(true);
}
void saveSpeedButton(const Context& x, QObject* c) {
    x.ini.writeBool(x.formSection, nameOf(c), qobject_cast<QToolButton*>(c)->isChecked());
}

// Without a stored index the first button is selected.
void loadRadioGroup(const Context& x, QObject* c) {
    setRadioGroupIndex(c, x.ini.readInteger(x.formSection, nameOf(c), 0));
}
void saveRadioGroup(const Context& x, QObject* c) {
    x.ini.writeInteger(x.formSection, nameOf(c), radioGroupIndex(c));
}

void loadEdit(const Context& x, QObject* c) {
    setPlainText(c, x.ini.readString(x.formSection, nameOf(c), plainText(c)));
}
void saveEdit(const Context& x, QObject* c) {
    // Any echo mode other than Normal counts as a password, including the one that shows the text
    // while it is typed.
    const auto* line = qobject_cast<const QLineEdit*>(c);
    if (line != nullptr && line->echoMode() != QLineEdit::Normal)
        return; // a password is never written
    x.ini.writeString(x.formSection, nameOf(c), plainText(c));
}

// No stored key means today's date, whereas a stored text that cannot be read leaves the date as
// it was.
void loadDateEdit(const Context& x, QObject* c) {
    auto* edit = qobject_cast<QDateEdit*>(c);
    if (!x.ini.keyExists(x.formSection, nameOf(c))) {
        edit->setDate(QDate::currentDate());
        return;
    }
    const QDateTime value = dateTimeFromText(x.ini.readString(x.formSection, nameOf(c), QString()));
    if (value.isValid())
        edit->setDate(value.date());
}
// Written as midnight of the day so that dates and date-times share one text format; loading drops
// the time again.
void saveDateEdit(const Context& x, QObject* c) {
    const QDate date = qobject_cast<QDateEdit*>(c)->date();
    x.ini.writeString(x.formSection, nameOf(c), dateTimeText(QDateTime(date, QTime(0, 0))));
}

// Unlike a date edit, a picker with no stored key keeps its present value instead of moving to
// today.
void loadDateTimePicker(const Context& x, QObject* c) {
    if (!x.ini.keyExists(x.formSection, nameOf(c)))
        return;
    const QDateTime value = dateTimeFromText(x.ini.readString(x.formSection, nameOf(c), QString()));
    if (value.isValid())
        qobject_cast<QDateTimeEdit*>(c)->setDateTime(value);
}
void saveDateTimePicker(const Context& x, QObject* c) {
    x.ini.writeString(x.formSection, nameOf(c), dateTimeText(qobject_cast<QDateTimeEdit*>(c)->dateTime()));
}

// QSpinBox clamps the value to its range, so an out-of-range stored number ends at the nearest
// limit.
void loadSpinEdit(const Context& x, QObject* c) {
    auto* spin = qobject_cast<QSpinBox*>(c);
    spin->setValue(x.ini.readInteger(x.formSection, nameOf(c), spin->value()));
}
void saveSpinEdit(const Context& x, QObject* c) {
    x.ini.writeInteger(x.formSection, nameOf(c), qobject_cast<QSpinBox*>(c)->value());
}

// The initial folder of the browse dialog comes from the same stored text as the
// file name: the dialog opens where the file is.
void loadFileNameEdit(const Context& x, QObject* c) {
    const QString fileName = x.ini.readString(x.formSection, nameOf(c), c->property("fileName").toString());
    c->setProperty("fileName", fileName);
    // The same key is read twice because the fallbacks differ: with nothing stored, the file name
    // keeps its own value and the folder starts from initialDir.
    const QString folder = x.ini.readString(x.formSection, nameOf(c), c->property("initialDir").toString());
    c->setProperty("initialDir", x.defaultFolder(c, folder));
}
void saveFileNameEdit(const Context& x, QObject* c) {
    x.ini.writeString(x.formSection, nameOf(c), c->property("fileName").toString());
}

void loadDirectoryEdit(const Context& x, QObject* c) {
    const QString folder = x.ini.readString(x.formSection, nameOf(c), c->property("directory").toString());
    c->setProperty("directory", x.defaultFolder(c, folder));
}
void saveDirectoryEdit(const Context& x, QObject* c) {
    x.ini.writeString(x.formSection, nameOf(c), c->property("directory").toString());
}

// The items are stored under the control's name alone, without the form section, so list boxes of
// the same name share one list in a settings file. When no list is read the present items stay.
void loadListBoxItems(const Context& x, QObject* c) {
    QStringList items;
    if (!ReadSettingsList(&x.ini, nameOf(c), items))
        return;
    auto* list = qobject_cast<QListWidget*>(c);
    list->clear();
    list->addItems(items);
}
void saveListBoxItems(const Context& x, QObject* c) {
    WriteSettingsList(&x.ini, nameOf(c), listItems(qobject_cast<QListWidget*>(c)));
}

// Replacing the items keeps what the field shows.
void loadComboItems(const Context& x, QObject* c) {
    QStringList items;
    if (!ReadSettingsList(&x.ini, nameOf(c), items))
        return;
    auto* combo = qobject_cast<QComboBox*>(c);
    // Must be taken before clear(), which empties the field too.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    // A fixed list can show nothing but its entries: if the old text is no longer among them,
    // findText gives -1 and nothing is selected.
    if (combo->isEditable())
        combo->setEditText(text);
    else
        combo->setCurrentIndex(combo->findText(text));
}
void saveComboItems(const Context& x, QObject* c) {
    WriteSettingsList(&x.ini, nameOf(c), comboItems(qobject_cast<QComboBox*>(c)));
}

// An editable combo box may show a text that is not its selected entry (typed,
// or typed after a selection): the index is applied first and the stored text
// then put back, since selecting an index (or none) replaces the text.
void loadComboValue(const Context& x, QObject* c) {
    auto* combo = qobject_cast<QComboBox*>(c);
    const QString textKey = nameOf(c) + QStringLiteral(".Text");
    const QString text = x.ini.readString(x.formSection, textKey, combo->currentText());
    const int index =
        x.ini.readInteger(x.formSection, nameOf(c) + QStringLiteral(".ItemIndex"), combo->currentIndex());
    // With entries "A" and "B", a stored index 1 and a stored text "Bx", selecting the index first
    // shows "B" and the text then turns it into "Bx". The reverse order would lose the typed "x".
    if (combo->isEditable()) {
        // Selecting an entry rewrites the field, so an unchanged index is skipped; a text already
        // typed then survives when none was stored.
        if (index != combo->currentIndex())
            combo->setCurrentIndex(index);
        if (x.ini.keyExists(x.formSection, textKey))
            combo->setEditText(text);
    } else {
        combo->setCurrentText(text);
        // Applied last, so the index decides when it and the text point to different entries.
        combo->setCurrentIndex(index);
    }
}
void saveComboValue(const Context& x, QObject* c) {
    const auto* combo = qobject_cast<QComboBox*>(c);
    x.ini.writeString(x.formSection, nameOf(c) + QStringLiteral(".Text"), combo->currentText());
    x.ini.writeInteger(x.formSection, nameOf(c) + QStringLiteral(".ItemIndex"), combo->currentIndex());
}

void loadListValue(const Context& x, QObject* c) {
    auto* list = qobject_cast<QListWidget*>(c);
    const QString text =
        x.ini.readString(x.formSection, nameOf(c) + QStringLiteral(".Text"), listCurrentText(list));
    const int index =
        x.ini.readInteger(x.formSection, nameOf(c) + QStringLiteral(".ItemIndex"), list->currentRow());
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    if (!found.isEmpty())
        list->setCurrentItem(found.first());
    // The row was read before the text search moved the selection, and being applied last it
    // decides when the two disagree; -1 leaves no current row.
    list->setCurrentRow(index);
}
void saveListValue(const Context& x, QObject* c) {
    const auto* list = qobject_cast<QListWidget*>(c);
    x.ini.writeString(x.formSection, nameOf(c) + QStringLiteral(".Text"), listCurrentText(list));
    x.ini.writeInteger(x.formSection, nameOf(c) + QStringLiteral(".ItemIndex"), list->currentRow());
}

// Falls back to the first page. Qt ignores an index that has no page, so a number stored when
// there were more pages leaves the current one showing.
void loadPageControl(const Context& x, QObject* c) {
    const int index = x.ini.readInteger(x.formSection, nameOf(c), 0);
    if (auto* tabs = qobject_cast<QTabWidget*>(c))
        tabs->setCurrentIndex(index);
    else
        qobject_cast<QStackedWidget*>(c)->setCurrentIndex(index);
}
void savePageControl(const Context& x, QObject* c) {
    const auto* tabs = qobject_cast<const QTabWidget*>(c);
    const int index =
        tabs != nullptr ? tabs->currentIndex() : qobject_cast<QStackedWidget*>(c)->currentIndex();
    x.ini.writeInteger(x.formSection, nameOf(c), index);
}

// Restoring a check emits toggled but not triggered, so handlers of triggered do not run, in
// contrast to loadSpeedButton.
void loadPopupMenu(const Context& x, QObject* c) {
    forEachCheckableItem(qobject_cast<QMenu*>(c), [&](QAction* item) {
        item->setChecked(x.ini.readBool(x.formSection, popupKey(c, item), item->isChecked()));
    });
}
void savePopupMenu(const Context& x, QObject* c) {
    forEachCheckableItem(qobject_cast<QMenu*>(c), [&](QAction* item) {
        x.ini.writeBool(x.formSection, popupKey(c, item), item->isChecked());
    });
}

void loadLines(const Context& x, QObject* c) {
    // Shared by plain and rich text edits. Only the characters are kept: a rich text whose stored
    // text differs from the present one loses its formatting in setPlainText.
    QStringList lines;
    if (ReadSettingsList(&x.ini, memoSection(x, c), lines))
        setPlainText(c, lines.join(u'\n'));
}
void saveLines(const Context& x, QObject* c) {
    const QString text = plainText(c);
    // Splitting an empty text would give one empty line rather than none, so that case is written
    // as an empty list.
    WriteSettingsList(&x.ini, memoSection(x, c), text.isEmpty() ? QStringList() : text.split(u'\n'));
}

QString gridRowKey(const QObject* c, int row) {
    return nameOf(c) + u'.' + QString::number(row);
}
void loadStringGrid(const Context& x, QObject* c) {
    auto* grid = qobject_cast<QTableWidget*>(c);
    const int rows = x.ini.readInteger(x.formSection, nameOf(c) + QStringLiteral(".Rows"), grid->rowCount());
    // A stored 70000 becomes 65536 and a negative count becomes 0; rows past the bound are not
    // read.
    grid->setRowCount(qBound(0, rows, maximumGridRows));
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (!x.ini.keyExists(x.formSection, gridRowKey(c, row)))
            continue;
        const QStringList cells = rowCells(x.ini.readString(x.formSection, gridRowKey(c, row), QString()));
        // Stops at the shorter of the two: surplus stored cells are dropped, and columns without a
        // stored cell keep their content.
        for (int column = 0; column < grid->columnCount() && column < cells.size(); ++column) {
            // An existing item is reused, which keeps its flags and colours; a new one passes into
            // the table's ownership.
            if (QTableWidgetItem* item = grid->item(row, column))
                item->setText(cells.at(column));
            else
                grid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
        }
    }
}
// Rows left in the file by a longer grid do no harm, because loading does not look beyond the
// count written here.
void saveStringGrid(const Context& x, QObject* c) {
    const auto* grid = qobject_cast<QTableWidget*>(c);
    x.ini.writeInteger(x.formSection, nameOf(c) + QStringLiteral(".Rows"), grid->rowCount());
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QTableWidgetItem* item = grid->item(row, column);
            // A cell that was never filled has no item and is written as empty, which keeps the
            // later cells in their columns.
            cells.append(item != nullptr ? item->text() : QString());
        }
        x.ini.writeString(x.formSection, gridRowKey(c, row), rowText(cells));
    }
}

// --- the kinds and their orders ------------------------------------------------

const ControlKind checkKind{feTCheck, isCheckBox, loadCheck, saveCheck, true};
const ControlKind radioKind{feTRadio, isRadioButton, loadRadio, saveRadio, true};
const ControlKind speedButtonKind{feTSpeedButton, isSpeedButton, loadSpeedButton, saveSpeedButton, true};
const ControlKind radioGroupKind{feTRadioGroup, isRadioGroup, loadRadioGroup, saveRadioGroup, true};
const ControlKind editKind{feTEdit, isTextEdit, loadEdit, saveEdit, false};
const ControlKind dateEditKind{feTDateEdit, isDateEdit, loadDateEdit, saveDateEdit, true};
const ControlKind dateTimePickerKind{feTDateTimePicker, isDateTimePicker, loadDateTimePicker,
                                     saveDateTimePicker, true};
const ControlKind spinEditKind{feTSpinEdit, isSpinEdit, loadSpinEdit, saveSpinEdit, true};
const ControlKind fileNameEditKind{feTFileNameEdit, isFileNameEdit, loadFileNameEdit, saveFileNameEdit, true};
const ControlKind directoryEditKind{feTDirectoryEdit, isDirectoryEdit, loadDirectoryEdit, saveDirectoryEdit,
                                    true};
const ControlKind listBoxKind{feTListBox, isListBox, loadListBoxItems, saveListBoxItems, false};
const ControlKind comboBoxKind{feTComboBox, isComboBox, loadComboItems, saveComboItems, false};
// Combo boxes have two records with the same test: the one above stores the list of entries, this
// one the text and the selected index. List boxes are split likewise.
const ControlKind comboValueKind{feTComboValue, isComboBox, loadComboValue, saveComboValue, true};
const ControlKind listValueKind{feTListValue, isListBox, loadListValue, saveListValue, true};
const ControlKind pageControlKind{feTPageControl, isPageControl, loadPageControl, savePageControl, true};
const ControlKind popupKind{feTPopup, isPopupMenu, loadPopupMenu, savePopupMenu, true};
const ControlKind memoKind{feTMemo, isMemo, loadLines, saveLines, true};
const ControlKind richEditKind{feTRichEdit, isRichEdit, loadLines, saveLines, true};
const ControlKind gridKind{feTGrid, isStringGrid, loadStringGrid, saveStringGrid, true};

// --- column widths and splitters ---------------------------------------------

QHeaderView* columnHeader(QObject* c, const KindQuery& isKindSaved) {
    // The caller's query decides whether widths are kept for this control. QTableWidget and
    // QTreeWidget derive from these views, so they qualify as well.
    if (auto* table = qobject_cast<QTableView*>(c); table != nullptr && isKindSaved(c, feTListView))
        return table->horizontalHeader();
    if (auto* tree = qobject_cast<QTreeView*>(c); tree != nullptr && isKindSaved(c, feTVirtualTrees))
        return tree->header();
    return nullptr;
}

// Keyed by caption, not by number, so a width follows its column when the order changes:
// "grid.Nom" stays the same wherever that column stands. Columns with equal captions share a key,
// and a changed caption loses its width.
QString columnKey(const QObject* c, const QHeaderView* header, int column) {
    const QString caption = header->model() != nullptr
                                ? header->model()->headerData(column, Qt::Horizontal).toString()
                                : QString();
    return nameOf(c) + u'.' + caption;
}

// A vertical splitter stacks its panes, so the stored position is a height from the top; otherwise
// it is a width from the left.
QString splitterKey(const QSplitter* splitter) {
    return nameOf(splitter) +
           (splitter->orientation() == Qt::Vertical ? QStringLiteral(".Top") : QStringLiteral(".Left"));
}

} // namespace

// The order matters where one control has several records. Items come before the value, since
// refilling a list clears its selection, and editKind comes before memoKind and richEditKind, so
// the list of lines is applied last to a multi-line text.
const QList<const ControlKind*>& readersInOrder() {
    static const QList<const ControlKind*> readers{
        &checkKind,    &radioKind,          &speedButtonKind, &radioGroupKind,   &editKind,
        &dateEditKind, &dateTimePickerKind, &spinEditKind,    &fileNameEditKind, &directoryEditKind,
        &listBoxKind,  &comboBoxKind,       &comboValueKind,  &listValueKind,    &pageControlKind,
        &popupKind,    &memoKind,           &richEditKind,    &gridKind,
    };
    return readers;
}

// A saver does not change its control, so a list's selection can be written before its items here,
// which would not work for loading.
const QList<const ControlKind*>& writersInOrder() {
    static const QList<const ControlKind*> writers{
        &editKind,           &dateEditKind,    &spinEditKind,      &checkKind,        &radioKind,
        &speedButtonKind,    &radioGroupKind,  &directoryEditKind, &fileNameEditKind, &memoKind,
        &richEditKind,       &comboBoxKind,    &comboValueKind,    &listValueKind,    &listBoxKind,
        &dateTimePickerKind, &pageControlKind, &popupKind,         &gridKind,
    };
    return writers;
}

// Returns true when the control is a splitter, whether or not a position was applied. The
// saveSizes flag governs splitters alone; column widths depend on isKindSaved.
bool restoreSizes(const Context& context, QObject* control, const KindQuery& isKindSaved, bool saveSizes) {
    if (QHeaderView* header = columnHeader(control, isKindSaved)) {
        for (int column = 0; column < header->count(); ++column) {
            const int width =
                context.ini.readInteger(context.formSection, columnKey(control, header, column), 0);
            // Zero stands for a missing key, and is also what a hidden column reports as its size,
            // so neither collapses a column.
            if (width > 0)
                header->resizeSection(column, width);
        }
    }
    auto* splitter = qobject_cast<QSplitter*>(control);
    if (splitter == nullptr)
        return false;
    QList<int> sizes = splitter->sizes();
    // Before a splitter is shown its panes have no meaningful sizes to divide.
    if (saveSizes && splitter->isVisible() && sizes.size() >= 2) {
        const int total = sizes.at(0) + sizes.at(1);
        const int position = context.ini.readInteger(context.formSection, splitterKey(splitter), sizes.at(0));
        // Moves space between the first two panes and leaves the others alone. With sizes 200 and
        // 300, a stored 420 gives 420 and 80, and a stored 900 is held to 500 and 0.
        sizes[0] = qBound(0, position, total);
        sizes[1] = total - sizes.at(0);
        splitter->setSizes(sizes);
    }
    return true;
}

// Must build the same keys and apply the same splitter conditions as restoreSizes. The return
// value again just says whether the control is a splitter.
bool saveSizes(const Context& context, QObject* control, const KindQuery& isKindSaved, bool saveSizes) {
    if (QHeaderView* header = columnHeader(control, isKindSaved)) {
        for (int column = 0; column < header->count(); ++column)
            context.ini.writeInteger(context.formSection, columnKey(control, header, column),
                                     header->sectionSize(column));
    }
    auto* splitter = qobject_cast<QSplitter*>(control);
    if (splitter == nullptr)
        return false;
    // The first pane's size is enough, because loading derives the second from the total at that
    // moment.
    const QList<int> sizes = splitter->sizes();
    if (saveSizes && splitter->isVisible() && !sizes.isEmpty())
        context.ini.writeInteger(context.formSection, splitterKey(splitter), sizes.at(0));
    return true;
}

// These controls contain inner widgets of their own, such as the line edit of a spin box or of an
// editable combo box, which are not separate fields of the form. Date edits are covered by
// QAbstractSpinBox, and lists, tables and trees by QAbstractItemView.
bool isSelfContained(const QObject* control) {
    return qobject_cast<const QComboBox*>(control) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(control) != nullptr ||
           qobject_cast<const QAbstractItemView*>(control) != nullptr ||
           qobject_cast<const QLineEdit*>(control) != nullptr ||
           qobject_cast<const QTextEdit*>(control) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(control) != nullptr ||
           qobject_cast<const QTabBar*>(control) != nullptr || isFileNameEdit(control) ||
           isDirectoryEdit(control);
}

namespace {

// Follows the system's regional settings, so a text written under one setting may not parse under
// another; dateTimeFromText then tries ISO.
QString dateTimeFormat() {
    const QLocale locale = QLocale::system();
    QString date = locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year would lose its century on reading: "M/d/yy" becomes "M/d/yyyy". The test
    // prevents a format that already has four digits from being doubled to eight.
    if (!date.contains(QStringLiteral("yyyy")))
        date.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    // The long time format ends with the time zone, which a time edit does not hold.
    QString time = locale.timeFormat(QLocale::LongFormat);
    // Takes out the zone letters with the space before them, so "HH:mm:ss t" becomes "HH:mm:ss".
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    time.remove(zone);
    return date + u' ' + time.trimmed();
}

} // namespace

QString dateTimeText(const QDateTime& value) {
    return QLocale::system().toString(value, dateTimeFormat());
}

QDateTime dateTimeFromText(const QString& text) {
    const QDateTime value = QLocale::system().toDateTime(text, dateTimeFormat());
    if (value.isValid())
        return value;
    // The result is invalid when this fails too, and callers must check isValid() before using it.
    return QDateTime::fromString(text, Qt::ISODate);
}

// Joins cells with commas after escaping the characters that would confuse the reading, so a comma
// in the result is always a separator. The cells "a,b" and "c" give "a%2Cb,c". The percent sign is
// escaped too, as "%25", or a cell containing "%2C" would come back as a comma.
QString rowText(const QStringList& cells) {
    QStringList escaped;
    for (const QString& cell : cells) {
        QString out;
        for (const QChar c : cell) {
            // The escaped characters all have codes of at most 0x2C, so two hexadecimal digits are
            // enough; a tab becomes "%09". Other characters, accented letters included, are
            // written as they are.
            if (c == u'%' || c == u',' || c == u'"' || c == u'\'' || c.unicode() <= 32)
                out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
            else
                out += c;
        }
        escaped.append(out);
    }
    return escaped.join(u',');
}

// Reverses rowText. Splitting comes before decoding, so a decoded comma cannot cut a cell in two.
// An empty text gives one empty cell, not an empty list.
QStringList rowCells(const QString& text) {
    QStringList cells;
    for (const QString& part : text.split(u',')) {
        QString cell;
        for (qsizetype i = 0; i < part.size(); ++i) {
            bool ok = false;
            // Needs two characters after the percent sign: in "%2C" the sign is at 0 and 0 + 2 < 3
            // holds, while the sign ending "50%" is kept literally. Digits that are not
            // hexadecimal leave ok false, with the same effect.
            const ushort code =
                part.at(i) == u'%' && i + 2 < part.size() ? part.mid(i + 1, 2).toUShort(&ok, 16) : ushort(0);
            if (ok) {
                cell += QChar(code);
                // Skips the two digits; the loop's own increment steps over the percent sign.
                i += 2;
            } else {
                cell += part.at(i);
            }
        }
        cells.append(cell);
    }
    return cells;
}

} // namespace controlvalues
