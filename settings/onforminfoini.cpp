/*
 * Restores a form's window placement and control values from the settings file when the form is
 * shown, and writes them back when it is hidden. The event filter drives this: the first show
 * applies the placement, each show made by the program loads the control values, and each such
 * hide saves both. Loading and saving walk the controls through forEachControl, with
 * restoreControl or saveControl as the handler, while m_passForm tells context() whose section is
 * in use. Hooks can veto a single control or a whole pass. Settings are reopened at the start of
 * each operation, because ReleaseSettingsIfAsked may have let them go.
 */
#include "settings/onforminfoini.h"

#include "settings/controlvalues.h"
#include "settings/formplacement.h"
#include "settings/systemdirectory.h"
#include "settings/usersettings.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWidget>

#include <algorithm>

using formplacement::Bounds;

namespace {

// Without a primary screen the result is QSize(), whose sides are both -1, so callers get an
// invalid size rather than a zero one.
QSize screenSize() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary != nullptr ? primary->geometry().size() : QSize();
}

QList<formplacement::Monitor> monitors() {
    QList<formplacement::Monitor> found;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens())
        found.append(formplacement::Monitor{screen->geometry(), screen == primary});
    return found;
}

// Position is the outer frame's corner, as x() and y() include the frame of a shown window, while
// width and height are those of the client area. applyBounds uses move and resize, which follow
// the same convention, so a read and a write of the same bounds cancel out.
Bounds boundsOf(const QWidget* form) {
    return Bounds{form->x(), form->y(), form->width(), form->height()};
}

void applyBounds(QWidget* form, const Bounds& bounds) {
    form->move(bounds.left, bounds.top);
    form->resize(bounds.width, bounds.height);
}

void applyState(QWidget* form, formplacement::WindowState state) {
    // Clears only the three size states, so other flags such as the active one survive. Normal
    // needs no branch: it is what remains once these are cleared.
    Qt::WindowStates states =
        form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (state == formplacement::WindowState::Maximized)
        states |= Qt::WindowMaximized;
    else if (state == formplacement::WindowState::Minimized)
        states |= Qt::WindowMinimized;
    form->setWindowState(states);
}

// A form given a fixed size has equal minimum and maximum sizes; the dialog hint marks a fixed
// size even when those limits differ.
bool isResizable(const QWidget* form) {
    return form->minimumSize() != form->maximumSize() &&
           !form->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

// A QMdiArea wraps each form in a QMdiSubWindow, which becomes the form's direct parent, so one
// look upwards is enough.
bool isMdiChild(const QWidget* form) {
    return qobject_cast<const QMdiSubWindow*>(form->parentWidget()) != nullptr;
}

// A missing key and a text that is no whole decimal number both give nullopt, so a caller can tell
// "not stored" from a stored 0. For example "12" gives 12, while "12px" gives nullopt.
std::optional<int> storedInteger(const SettingsFile& ini, const QString& section, const QString& key) {
    bool ok = false;
    const int value = ini.readString(section, key, QString()).toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Unnamed objects and Qt's own parts have no key of their own.
bool hasStorableName(const QObject* object) {
    const QString name = object->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// A popup menu belongs to its form; any other window is a form of its own.
bool isOtherWindow(const QObject* object) {
    if (!object->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(object);
    return widget->isWindow() && widget->windowType() != Qt::Popup;
}

// What the form owns, parents before children, in the order of the object tree.
// Another window (a dialog kept as a child) is another form.
void collectOwned(QObject* parent, QList<QPointer<QObject>>& found) {
    // The list is filled before any handler runs, and its QPointers turn null if a hook deletes an
    // object meanwhile. An unnamed container is not listed itself, but its named children still
    // are. Self-contained controls are listed without their inner parts.
    for (QObject* child : parent->children()) {
        if (isOtherWindow(child))
            continue;
        if (hasStorableName(child))
            found.append(child);
        if (!controlvalues::isSelfContained(child))
            collectOwned(child, found);
    }
}

bool isApplicationForm(const QWidget* widget) {
    const Qt::WindowType type = widget->windowType();
    return (type == Qt::Window || type == Qt::Dialog) && hasStorableName(widget);
}

// Sets a pointer for the time of one pass over a form's controls.
class PassForm {
public:
    // The old pointer is put back on destruction, even after an exception, so a pass started by a
    // hook inside another pass returns the outer one to its own form.
    PassForm(QWidget*& slot, QWidget* form) : m_slot(slot), m_previous(slot) { m_slot = form; }
    ~PassForm() { m_slot = m_previous; }

private:
    QWidget*& m_slot;
    QWidget* m_previous;
};

} // namespace

TOnFormInfoIni::TOnFormInfoIni(QWidget* form) : QObject(form), m_form(form) {
    HookFormEvents();
}

// The constructor calls this while the object is still of this class, so an override in a derived
// class does not run at that point. The property is set only if the form's class declares it;
// otherwise setProperty would create a dynamic property of that name.
void TOnFormInfoIni::HookFormEvents() {
    if (m_form == nullptr)
        return;
    m_form->installEventFilter(this);
    if (m_form->metaObject()->indexOfProperty("IniComponent") >= 0)
        m_form->setProperty("IniComponent", QVariant::fromValue(this));
    m_savingAllForms = false;
}

bool TOnFormInfoIni::eventFilter(QObject* watched, QEvent* event) {
    // Spontaneous events come from the window system, for instance when the user minimizes or
    // restores the window. Skipping them keeps such a change from saving or reloading the form's
    // values.
    if (watched != m_form || event->spontaneous())
        return false;
    // No exception may cross the event loop: a failing hook or an unwritable
    // settings file must not take the program down.
    try {
        if (event->type() == QEvent::Show) {
            // Placement must come before the control values and happen once only; a form hidden
            // and shown again keeps the place it has and just reloads its values.
            if (!m_created)
                LaFormCreate(watched);
            LaFormShow(watched);
        } else if (event->type() == QEvent::Hide) {
            LaFormDestroy(watched);
        }
    } catch (...) {
    }
    // False lets the event go on to the form, so its own handlers still run whatever happened
    // here.
    return false;
}

// A form without an objectName falls back on its class name, so two unnamed forms of one class
// share a section.
QString TOnFormInfoIni::sectionOf(const QWidget* form) const {
    if (!form->objectName().isEmpty())
        return form->objectName();
    return QString::fromLatin1(form->metaObject()->className());
}

void TOnFormInfoIni::LaFormCreate(QObject* /*sender*/) {
    m_savingAllForms = false;
    // Set before the placement is tried, so a failure there is not repeated on later shows.
    m_created = true;
    try {
        ApplyPlacementOnCreate();
    } catch (...) {
    }
}

void TOnFormInfoIni::ApplyPlacementOnCreate() {
    OpenUserSettings();
    if (m_form != nullptr && !isMdiChild(m_form)) {
        // Tells RestoreFormPlacement that the window has not appeared yet. The rollback resets the
        // flag even if restoring throws. MDI children get no placement here, as SaveFormState
        // stores none for them.
        const QScopedValueRollback firstPlacement(m_placingBeforeFirstShow, true);
        RestoreFormPlacement(m_form);
    }
}

void TOnFormInfoIni::LaFormShow(QObject* sender) {
    try {
        if (Options.contains(loAutoLoad))
            LoadFormControls(m_form);
    } catch (...) {
    }
    // Outside the try block, so the hook is still called when loading the values failed or
    // loAutoLoad is off.
    if (OnFormShow)
        OnFormShow(sender);
}

// Runs on every hide made by the program, not just the last one, so a dialog that is reused saves
// its state each time it closes.
void TOnFormInfoIni::LaFormDestroy(QObject* sender) {
    try {
        if (Options.contains(loAutoWrite))
            SaveFormState(m_form);
    } catch (...) {
    }
    if (OnFormDestroy)
        OnFormDestroy(sender);
}

void TOnFormInfoIni::RestoreFormPlacement(QWidget* form) {
    if (form == nullptr)
        return;
    const SettingsFile& ini = *OpenUserSettings();
    const QString section = sectionOf(form);
    formplacement::StoredPlacement stored;
    // The two screen keys carry no prefix, while the others repeat the section name: for a form
    // named Main the section holds "Screen.Width" and "Main.Width".
    stored.screenHeight = storedInteger(ini, section, QStringLiteral("Screen.Height"));
    stored.screenWidth = storedInteger(ini, section, QStringLiteral("Screen.Width"));
    stored.windowState = storedInteger(ini, section, section + QStringLiteral(".WindowState"));
    stored.top = storedInteger(ini, section, section + QStringLiteral(".Top"));
    stored.left = storedInteger(ini, section, section + QStringLiteral(".Left"));
    stored.width = storedInteger(ini, section, section + QStringLiteral(".Width"));
    stored.height = storedInteger(ini, section, section + QStringLiteral(".Height"));

    // Until a window has been shown once, Qt keeps the outer position it was
    // moved to as its geometry, and its frame is not yet accounted for.
    const Bounds current =
        m_placingBeforeFirstShow && form == m_form ? Bounds::fromRect(form->geometry()) : boundsOf(form);
    const formplacement::Situation situation{
        current,
        screenSize(),
        monitors(),
        SaveForm.contains(sfSavePos),
        SaveForm.contains(sfSaveSize),
        isResizable(form),
        form->minimumSize()}; // its own limit, or its layout's once shown
    const formplacement::Placement placement = formplacement::restoredPlacement(situation, stored);
    // Bounds or a state left unset by restoredPlacement leave that part of the window alone.
    // Bounds go first because they describe the normal window, over which the maximized or
    // minimized state is then laid.
    if (placement.bounds)
        applyBounds(form, *placement.bounds);
    if (placement.state)
        applyState(form, *placement.state);

    if (m_form != nullptr)
        MoveToMainFormMonitor(m_form);
}

// Unlike RestoreFormPlacement, this works from the bounds the form has now, takes only the stored
// Top and Left as further input, and leaves the window state unchanged.
void TOnFormInfoIni::FitFormToScreen(QWidget* form) {
    if (form == nullptr)
        return;
    const SettingsFile& ini = *OpenUserSettings();
    const QString section = sectionOf(form);
    applyBounds(form,
                formplacement::fitToScreen(boundsOf(form), screenSize(), SaveForm.contains(sfSavePos),
                                           storedInteger(ini, section, section + QStringLiteral(".Top")),
                                           storedInteger(ini, section, section + QStringLiteral(".Left"))));
}

// The main window of a secondary form is the window of its parent: Qt has no
// application-wide main form, and secondary windows are parented to theirs.
void TOnFormInfoIni::MoveToMainFormMonitor(QWidget* form) {
    if (form == nullptr || !SaveForm.contains(sfSameMonitor) || form->parentWidget() == nullptr)
        return;
    QWidget* mainForm = form->parentWidget()->window();
    if (mainForm == form || mainForm->screen() == nullptr)
        return;
    // The bounds are computed before the state is reset, since going back to normal can change
    // what the form reports. They are applied after it, so that they act on the normal window.
    const Bounds bounds = formplacement::moveOntoMonitor(boundsOf(form), mainForm->screen()->geometry());
    applyState(form, formplacement::WindowState::Normal);
    applyBounds(form, bounds);
}

void TOnFormInfoIni::SaveFormPlacement(QWidget* form) {
    if (form == nullptr)
        return;
    SettingsFile& ini = *OpenUserSettings();
    const QString section = sectionOf(form);
    const QSize screen = screenSize();
    // The screen size is stored with the bounds so that a later restore can compare it with the
    // screen it then finds.
    ini.writeInteger(section, QStringLiteral("Screen.Height"), screen.height());
    ini.writeInteger(section, QStringLiteral("Screen.Width"), screen.width());
    const int state = formplacement::windowStateCode(form->windowState());
    ini.writeInteger(section, section + QStringLiteral(".WindowState"), state);
    // SaveFormState has already erased the section, so for a maximized window Top, Left, Width and
    // Height are absent afterwards and the next restore reads them as nullopt.
    if (state == 1)
        return; // the normal bounds of a maximized window are not kept
    if (SaveForm.contains(sfSavePos)) {
        ini.writeInteger(section, section + QStringLiteral(".Top"), form->y());
        ini.writeInteger(section, section + QStringLiteral(".Left"), form->x());
    }
    if (SaveForm.contains(sfSaveSize)) {
        ini.writeInteger(section, section + QStringLiteral(".Width"), form->width());
        ini.writeInteger(section, section + QStringLiteral(".Height"), form->height());
    }
}

// SaveEdits gives the default answer and the hook can overrule it either way for one control. The
// hook is called for each kind asked about, so it may run several times per control in a single
// pass.
bool TOnFormInfoIni::IsKindSaved(QObject* control, TSaveEdit kind) {
    bool saved = SaveEdits.contains(kind);
    if (OnReadWriteComponent)
        OnReadWriteComponent(control, kind, UserSettings(), saved);
    return saved;
}

void TOnFormInfoIni::ReleaseSettingsIfAsked() {
    if (Options.contains(loFreeIni))
        ReleaseUserSettings();
}

void TOnFormInfoIni::LoadOwnerControls() {
    if (m_form != nullptr)
        LoadFormControls(m_form);
}

void TOnFormInfoIni::LoadFormControls(QWidget* form) {
    OpenUserSettings();
    bool keepOn = true;
    // A hook that clears keepOn skips the controls only: OnIniLoaded is still called, with keepOn
    // false, and the settings are still released if asked.
    if (OnIniLoad)
        OnIniLoad(UserSettings(), keepOn);
    if (form != nullptr && keepOn && (!SaveEdits.isEmpty() || SaveForm.contains(sfSaveSizes))) {
        const PassForm pass(m_passForm, form);
        try {
            forEachControl(form, [this](QObject* control) {
                try {
                    return restoreControl(control);
                } catch (...) {
                    return true; // one control's trouble does not stop the others
                }
            });
        } catch (...) {
        }
    }
    if (OnIniLoaded)
        OnIniLoaded(UserSettings(), keepOn);
    ReleaseSettingsIfAsked();
}

void TOnFormInfoIni::SaveFormState(QWidget* form) {
    if (form == nullptr)
        return;
    SettingsFile& ini = *OpenUserSettings();
    bool keepOn = true;
    {
        // The form's values reach the file in one rewrite, not one per value.
        const SettingsFile::HeldWrites oneRewrite(ini);
        // Erasing first drops the keys of controls that no longer exist. It must stay ahead of
        // OnIniWrite, or values the hook writes into this section would be lost.
        ini.eraseSection(sectionOf(form));
        if (OnIniWrite)
            OnIniWrite(&ini, keepOn);
        if (keepOn) {
            if (!isMdiChild(form) && (SaveForm.contains(sfSavePos) || SaveForm.contains(sfSaveSize)))
                SaveFormPlacement(form);
            if (!SaveEdits.isEmpty() || SaveForm.contains(sfSaveSizes)) {
                const PassForm pass(m_passForm, form);
                forEachControl(form, [this](QObject* control) {
                    try {
                        return saveControl(control);
                    } catch (...) {
                        return true;
                    }
                });
            }
        }
    }
    // The hold ended with the block above, which matters because writeHeldChanges does nothing
    // while one is active. A vetoed save returns here without calling OnIniWrited.
    if (!keepOn) {
        ini.writeHeldChanges(); // the erased section, as a vetoed save leaves it
        return;
    }
    // During SaveAllForms the flush is left to its finish step, so it happens once rather than per
    // form. An exception from the write leaves this method, and OnIniWrited is then not called.
    if (!m_savingAllForms && Options.contains(loAutoUpdate))
        FlushUserSettings(&ini);
    else
        ini.writeHeldChanges();
    if (OnIniWrited)
        OnIniWrited(UserSettings(), keepOn);
}

// Saves the forms with this component's own options, including forms that have a component of
// their own; only the section name comes from each form.
void TOnFormInfoIni::SaveAllForms(bool onlyOwner) {
    if (m_form == nullptr || !Options.contains(loAutoWrite))
        return;
    m_savingAllForms = true;
    // Runs on success and on failure alike: without it a thrown error would leave m_savingAllForms
    // set, and later single saves would skip their flush.
    const auto finish = [this] {
        m_savingAllForms = false;
        if (Options.contains(loAutoUpdate)) {
            FlushUserSettings(UserSettings());
            QCoreApplication::processEvents();
        }
    };
    try {
        OpenUserSettings();
        QWidgetList forms = QApplication::topLevelWidgets();
        // Saving erases a form's section and appends it anew at the end, so this order also
        // decides the order in the file: About comes before Main.
        std::sort(forms.begin(), forms.end(),
                  [](const QWidget* a, const QWidget* b) { return a->objectName() < b->objectName(); });
        for (QWidget* form : std::as_const(forms)) {
            if (!isApplicationForm(form))
                continue;
            if (!onlyOwner || form->objectName() == m_form->objectName())
                SaveFormState(form);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    ReleaseSettingsIfAsked();
}

// With PanelFilter a veto also hides everything inside the vetoed panel. Without it the list is
// flat, so children of a vetoed control are still handled, non-widget objects take part, and
// acceptsComponent screens each one first.
void TOnFormInfoIni::forEachControl(QWidget* form, const std::function<bool(QObject*)>& handle) {
    if (PanelFilter) {
        walkPanels(form, handle);
        return;
    }
    QList<QPointer<QObject>> owned;
    collectOwned(form, owned);
    for (const QPointer<QObject>& component : std::as_const(owned)) {
        if (component != nullptr && acceptsComponent(component))
            handle(component);
    }
}

void TOnFormInfoIni::walkPanels(QWidget* parent, const std::function<bool(QObject*)>& handle) {
    // A copy, because a handler or hook that adds, removes or restacks children would otherwise
    // change the list during the loop.
    const QObjectList children = parent->children();
    for (QObject* child : children) {
        if (!child->isWidgetType() || isOtherWindow(child))
            continue;
        // Unnamed containers are never offered to the handler but are entered, so the named
        // controls inside them are still reached.
        const bool enter = hasStorableName(child) ? handle(child) : true;
        if (enter && !controlvalues::isSelfContained(child))
            walkPanels(static_cast<QWidget*>(child), handle);
    }
}

bool TOnFormInfoIni::acceptsComponent(QObject* component) {
    bool keepOn = true;
    if (OnReadDataComponent)
        OnReadDataComponent(component, UserSettings(), keepOn);
    if (!keepOn)
        return false;
    // A class without such a property yields an invalid QVariant and is accepted. As the flat walk
    // serves both directions, a read-only control is neither restored nor saved there.
    const QVariant readOnly = component->property("readOnly");
    return !(readOnly.isValid() && readOnly.toBool());
}

controlvalues::Context TOnFormInfoIni::context() {
    // The form of the running pass wins over the owner, which lets SaveAllForms store other forms
    // in their own sections.
    QWidget* form = m_passForm != nullptr ? m_passForm : m_form.data();
    return controlvalues::Context{
        *OpenUserSettings(), form != nullptr ? sectionOf(form) : QString(),
        [this](QObject* control, const QString& folder) { return folderOrDefault(control, folder); }};
}

bool TOnFormInfoIni::restoreControl(QObject* control) {
    bool keepOn = true;
    if (OnReadComponent)
        OnReadComponent(control, UserSettings(), keepOn);
    if (!keepOn)
        return false;
    const auto isKindSaved = [this](QObject* c, TSaveEdit kind) { return IsKindSaved(c, kind); };
    // A true result means the control was dealt with as a holder of sizes, so no value is looked
    // up for it. It still returns true, since only a veto may answer false.
    if (controlvalues::restoreSizes(context(), control, isKindSaved, SaveForm.contains(sfSaveSizes)))
        return true;
    if (!SaveEdits.isEmpty())
        LoadControlValue(control);
    return true;
}

void TOnFormInfoIni::LoadControlValue(QObject* control) {
    const controlvalues::Context values = context();
    for (const controlvalues::ControlKind* kind : controlvalues::readersInOrder()) {
        // IsKindSaved is asked before matches, so its hook also hears of kinds that do not fit the
        // control. A matching kind without endsSearch lets later kinds load into the same control
        // too.
        if (!IsKindSaved(control, kind->kind) || !kind->matches(control))
            continue;
        kind->load(values, control);
        if (kind->endsSearch)
            break;
    }
}

// Mirrors restoreControl, with OnWriteComponent as the veto and writersInOrder as the list; the
// order may differ from that used for reading.
bool TOnFormInfoIni::saveControl(QObject* control) {
    bool keepOn = true;
    if (OnWriteComponent)
        OnWriteComponent(control, UserSettings(), keepOn);
    if (!keepOn)
        return false;
    const controlvalues::Context values = context();
    const auto isKindSaved = [this](QObject* c, TSaveEdit kind) { return IsKindSaved(c, kind); };
    if (controlvalues::saveSizes(values, control, isKindSaved, SaveForm.contains(sfSaveSizes)))
        return true;
    if (SaveEdits.isEmpty())
        return true;
    for (const controlvalues::ControlKind* kind : controlvalues::writersInOrder()) {
        if (!IsKindSaved(control, kind->kind) || !kind->matches(control))
            continue;
        kind->save(values, control);
        if (kind->endsSearch)
            break;
    }
    return true;
}

QString TOnFormInfoIni::folderOrDefault(QObject* control, const QString& folder) {
    // An existing folder is returned at once, without asking the hook. Otherwise the default
    // directory replaces it if one is set, and the hook has the last word; with neither, the
    // missing folder comes back unchanged.
    if (QFileInfo(folder).isDir())
        return folder;
    QString value = folder;
    if (DefaultDirectory != sdUnknown)
        value = SystemDirectoryPath(DefaultDirectory);
    if (OnDefaultDirectory)
        OnDefaultDirectory(control, UserSettings(), value);
    return value;
}
