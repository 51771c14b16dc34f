#pragma once

#include "settings/forminfotypes.h"

#include <QObject>
#include <QPointer>

class QWidget;
class SettingsFile;
namespace controlvalues {
struct Context;
}

// Keeps a form's placement and the values of its controls in the settings file.
//
// Created as a child of the form (`OnFormInfoIni = new TOnFormInfoIni(this);` in
// the form's constructor), it watches the form's events, so that nothing else has
// to call it:
//  - the first time the form is shown, before it appears, it restores the
//    window's state, position and size ("creation");
//  - each time the form is shown, it restores the values of the controls;
//  - when the form is hidden (closed, a dialog finished, or destroyed while
//    visible) it saves placement and values. Qt gives a form no event once its
//    children are being destroyed, and the form's own destructor body runs before
//    that point without any signal; the hide that ends a form's life is the last
//    moment where every control still exists. A close that the form refuses
//    (TFMain while an operation runs) hides nothing and so saves nothing.
// The form's own showEvent and hideEvent handlers run after this component's work.
//
// The form section is named after the form's objectName. Controls are found by
// their objectName; unnamed ones and Qt's internal parts ("qt_" names) are
// never stored.
class TOnFormInfoIni : public QObject {
    Q_OBJECT

public:
    explicit TOnFormInfoIni(QWidget* form);

    // Properties.
    TSaveEdits SaveEdits;
    TSavesForm SaveForm;
    TLoadOptions Options{loFreeIni, loAutoUpdate, loAutoLoad, loAutoWrite};
    bool PanelFilter = false;
    TSystemDirectory DefaultDirectory = sdUnknown;

    // Hooks.
    TEventIni OnIniLoad;
    TEventIni OnIniLoaded;
    TEventIni OnIniWrite;
    TEventIni OnIniWrited;
    TOnIniComponent OnReadDataComponent;
    TOnIniComponent OnReadComponent;
    TOnIniComponent OnWriteComponent;
    TOnIniComponentEdit OnReadWriteComponent;
    TOnIniString OnDefaultDirectory;
    TNotifyEvent OnFormShow;
    TNotifyEvent OnFormDestroy;

    QWidget* form() const { return m_form; }

    // The form's three moments. Called by the event filter; no exception leaves them.
    void LaFormCreate(QObject* sender);
    void LaFormShow(QObject* sender);
    void LaFormDestroy(QObject* sender);

    virtual bool IsKindSaved(QObject* control, TSaveEdit kind);
    virtual void RestoreFormPlacement(QWidget* form);
    virtual void SaveFormPlacement(QWidget* form);
    virtual void ReleaseSettingsIfAsked();
    virtual void MoveToMainFormMonitor(QWidget* form);
    virtual void FitFormToScreen(QWidget* form);
    virtual void HookFormEvents();
    virtual void ApplyPlacementOnCreate();
    virtual void LoadOwnerControls();
    virtual void LoadFormControls(QWidget* form);
    virtual void LoadControlValue(QObject* control);
    virtual void SaveAllForms(bool onlyOwner);
    virtual void SaveFormState(QWidget* form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Calls handle on each control of the form, in the order they are restored
    // and saved. handle answers false when the control was vetoed, and a vetoed
    // panel is then not entered (walk over panels only).
    void forEachControl(QWidget* form, const std::function<bool(QObject*)>& handle);
    void walkPanels(QWidget* parent, const std::function<bool(QObject*)>& handle);
    bool acceptsComponent(QObject* component);
    bool restoreControl(QObject* control);
    bool saveControl(QObject* control);
    QString folderOrDefault(QObject* control, const QString& folder);
    // The settings image and the section of the form being restored or saved.
    controlvalues::Context context();
    QString sectionOf(const QWidget* form) const;

    QPointer<QWidget> m_form;
    bool m_created = false;
    bool m_shown = false;
    bool m_savingAllForms = false;
    bool m_placingBeforeFirstShow = false;
    QWidget* m_passForm = nullptr; // the form of the pass in progress
};
