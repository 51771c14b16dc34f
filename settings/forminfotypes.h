#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

class QObject;
class SettingsFile;

// Kinds of controls whose values the form-state component keeps. Some have no
// counterpart among Qt's widgets (colour combo, currency edit) and are never met.
enum TSaveEdit : quint8 {
    feTEdit,
    feTCheck,
    feTComboValue,
    feTComboBox,
    feTColorCombo,
    feTCurrencyEdit,
    feTDateEdit,
    feTDateTimePicker,
    feTDirectoryEdit,
    feTFileNameEdit,
    feTGrid,
    feTListBox,
    feTListValue,
    feTListView,
    feTMemo,
    feTPageControl,
    feTPopup,
    feTRadio,
    feTRadioGroup,
    feTRichEdit,
    feTSpeedButton,
    feTSpinEdit,
    feTVirtualTrees,
};

// Parts of a form's own placement that are kept.
enum TSaveForm : quint8 {
    sfSavePos,     // window position
    sfSaveSize,    // window size
    sfSaveSizes,   // splitter positions; also enables the control pass alone
    sfSameMonitor, // keep the form on its main window's monitor
};

enum TLoadOption : quint8 {
    loFreeIni,    // release the settings image after loading the controls
    loAutoUpdate, // flush the settings file after saving
    loAutoLoad,   // load the controls when the form is shown
    loAutoWrite,  // save when the form goes away
};

enum TSystemDirectory : quint8 {
    sdUnknown,
    sdHome,
    sdUser,
    sdDocuments,
    sdImages,
    sdExe,
    sdTmp,
    sdSystemRoot,
    sdData,
};

// A set of one of the enumerations above.
template <typename E> class EnumSet {
public:
    constexpr EnumSet() = default;
    constexpr EnumSet(std::initializer_list<E> values) {
        for (E value : values)
            m_bits |= bit(value);
    }

    constexpr bool contains(E value) const { return (m_bits & bit(value)) != 0; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr void insert(E value) { m_bits |= bit(value); }
    constexpr void remove(E value) { m_bits &= ~bit(value); }
    constexpr bool operator==(const EnumSet&) const = default;

private:
    static constexpr quint32 bit(E value) { return quint32(1) << quint32(value); }
    quint32 m_bits = 0;
};

using TSaveEdits = EnumSet<TSaveEdit>;
using TSavesForm = EnumSet<TSaveForm>;
using TLoadOptions = EnumSet<TLoadOption>;

// Hooks. A hook that sets its flag to false vetoes what follows.
using TEventIni = std::function<void(SettingsFile* iniFile, bool& keepOn)>;
using TOnIniComponent = std::function<void(QObject* component, SettingsFile* iniFile, bool& keepOnComponent)>;
using TOnIniComponentEdit = std::function<void(QObject* component, TSaveEdit kindInProgress,
                                               SettingsFile* iniFile, bool& keepOnComponent)>;
using TOnIniString = std::function<void(QObject* component, SettingsFile* iniFile, QString& defaultValue)>;
using TNotifyEvent = std::function<void(QObject* sender)>;
