/*
 * Exercises the component that stores a form's controls and placement in the settings file and
 * puts them back. TestForm supplies the controls and attach() gives it a component; from then on
 * showing the form reads the file, and closing or destroying it writes. Options and hooks
 * therefore have to be set between attach() and show(). Tests either seed the file with
 * writeSettings() or let a first form write it, then look at the controls or at the file through
 * fileOnDisk(). init() and cleanup() isolate them with a new folder and released settings.
 */
#include "settings/controlvalues.h"
#include "settings/onforminfoini.h"
#include "settings/usersettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

// A file-name field as the program builds it: a line edit and a browse button,
// recognised by its "fileName" and "initialDir" properties.
class FileNameEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName)
    Q_PROPERTY(QString initialDir READ initialDir WRITE setInitialDir)

public:
    explicit FileNameEdit(QWidget* parent) : QWidget(parent), m_edit(new QLineEdit(this)) {
        m_edit->setObjectName(QStringLiteral("edit")); // an inner part, never stored on its own
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_edit);
        layout->addWidget(new QToolButton(this));
    }
    // Getter and setter both throw while failing is set, so the control can break when the file is
    // read as well as when it is written.
    QString fileName() const {
        if (failing)
            throw std::runtime_error("broken control");
        return m_edit->text();
    }
    void setFileName(const QString& name) {
        if (failing)
            throw std::runtime_error("broken control");
        m_edit->setText(name);
    }
    QString initialDir() const { return m_initialDir; }
    void setInitialDir(const QString& folder) { m_initialDir = folder; }

    bool failing = false;

private:
    QLineEdit* m_edit;
    QString m_initialDir;
};

// The directory property is a second name for the line edit's own text, so tests can check through
// text() what was set through the property.
class DirectoryEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString directory READ text WRITE setText)

public:
    using QLineEdit::QLineEdit;
};

// One control of each kind that the component knows.
class TestForm : public QWidget {
    Q_OBJECT

public:
    // The order of creation matters: storedLayout expects the keys in this order, and
    // errorInOneControlSkipsToTheNext needs fneFichier ahead of dirDossier. The object name given
    // here becomes the section name and the prefix of the placement keys, as in FTest.Top.
    explicit TestForm(const QString& name = QStringLiteral("FTest")) {
        setObjectName(name);
        move(100, 80);
        resize(640, 480);
        auto* layout = new QVBoxLayout(this);
        layout->setSizeConstraint(QLayout::SetNoConstraint); // the designed size is the test's
        // The object name is also the key the control is stored under. The widget comes back with
        // its own type, so the members need no cast.
        const auto add = [&](auto* widget, const char* objectName) {
            widget->setObjectName(QLatin1String(objectName));
            layout->addWidget(widget);
            return widget;
        };
        cbCoche = add(new QCheckBox(QStringLiteral("Coche"), this), "cbCoche");
        gbChoix = add(new QGroupBox(QStringLiteral("Choix"), this), "gbChoix");
        auto* choixLayout = new QHBoxLayout(gbChoix);
        // Both radio buttons have gbChoix as parent, so checking one unchecks the other;
        // fixedDefaults counts on that.
        rbUn = new QRadioButton(QStringLiteral("Un"), gbChoix);
        rbUn->setObjectName(QStringLiteral("rbUn"));
        rbDeux = new QRadioButton(QStringLiteral("Deux"), gbChoix);
        rbDeux->setObjectName(QStringLiteral("rbDeux"));
        choixLayout->addWidget(rbUn);
        choixLayout->addWidget(rbDeux);
        rbUn->setChecked(true);
        bgNiveau = new QButtonGroup(this);
        bgNiveau->setObjectName(QStringLiteral("bgNiveau"));
        // These buttons get no object name of their own: the choice is stored once, under the name
        // of the group.
        for (const char* label : {"Bas", "Moyen", "Haut"}) {
            auto* button = new QToolButton(this);
            button->setText(QLatin1String(label));
            button->setCheckable(true);
            layout->addWidget(button);
            bgNiveau->addButton(button);
        }
        bgNiveau->buttons().first()->setChecked(true);
        sbBascule = add(new QToolButton(this), "sbBascule");
        sbBascule->setCheckable(true);
        edTexte = add(new QLineEdit(this), "edTexte");
        edSecret = add(new QLineEdit(this), "edSecret");
        edSecret->setEchoMode(QLineEdit::Password);
        edLecture = add(new QLineEdit(QStringLiteral("figé"), this), "edLecture");
        edLecture->setReadOnly(true);
        memoNotes = add(new QPlainTextEdit(this), "memoNotes");
        reRiche = add(new QTextEdit(this), "reRiche");
        // Fixed dates, because a date edit without a stored key is set to today and that has to be
        // distinguishable from the designed value.
        deJour = add(new QDateEdit(QDate(2001, 2, 3), this), "deJour");
        dtpMoment = add(new QDateTimeEdit(QDateTime(QDate(2002, 3, 4), QTime(5, 6, 7)), this), "dtpMoment");
        seNombre = add(new QSpinBox(this), "seNombre");
        seNombre->setRange(-1000, 1000);
        fneFichier = add(new FileNameEdit(this), "fneFichier");
        // Unlike the folders expected by fileNameEditInitialFolder, so an initialDir that was
        // never set shows up.
        fneFichier->setInitialDir(QStringLiteral("/dossier/initial"));
        dirDossier = add(new DirectoryEdit(this), "dirDossier");
        lbListe = add(new QListWidget(this), "lbListe");
        lbListe->addItems({QStringLiteral("un"), QStringLiteral("deux")});
        cbHistorique = add(new QComboBox(this), "cbHistorique");
        // Editable, so its text can differ from its entries. cbFixe below is not, and there the
        // text follows the index.
        cbHistorique->setEditable(true);
        cbHistorique->addItems({QStringLiteral("C:\\Bases\\a.fdb"), QStringLiteral("serveur:/b.fdb")});
        cbFixe = add(new QComboBox(this), "cbFixe");
        cbFixe->addItems({QStringLiteral("rouge"), QStringLiteral("vert"), QStringLiteral("bleu")});
        pcPages = add(new QTabWidget(this), "pcPages");
        pcPages->addTab(new QWidget, QStringLiteral("Un"));
        auto* page = new QWidget;
        pcPages->addTab(page, QStringLiteral("Deux"));
        // Sits on a tab page, below the form's direct children: the walk over panels reaches it
        // through pcPages, which is what vetoedPanelIsNotEntered depends on.
        edDansPage = new QLineEdit(page);
        edDansPage->setObjectName(QStringLiteral("edDansPage"));
        pmMenu = new QMenu(this);
        pmMenu->setObjectName(QStringLiteral("pmMenu"));
        // An action, not a widget. Its key joins the menu's name and its own: pmMenu_miOption.
        miOption = pmMenu->addAction(QStringLiteral("Option"));
        miOption->setObjectName(QStringLiteral("miOption"));
        miOption->setCheckable(true);
        sgGrille = add(new QTableWidget(2, 2, this), "sgGrille");
        // Column captions become part of the keys, as in sgGrille.A here and tvArbre.Nom below, so
        // renaming a column changes the stored layout.
        sgGrille->setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
        tvArbre = add(new QTreeWidget(this), "tvArbre");
        tvArbre->setHeaderLabels({QStringLiteral("Nom"), QStringLiteral("Taille")});
        spPanneaux = add(new QSplitter(Qt::Vertical, this), "spPanneaux");
        spPanneaux->addWidget(new QWidget);
        spPanneaux->addWidget(new QWidget);
        // Room for the panes of 60 and 140 that changeEverything() asks for; in a smaller splitter
        // they would be squeezed to other sizes.
        spPanneaux->setMinimumHeight(200);
    }

    // The state of every control, to compare two forms.
    QStringList describe() const {
        QStringList cells;
        for (int row = 0; row < sgGrille->rowCount(); ++row) {
            for (int column = 0; column < sgGrille->columnCount(); ++column) {
                // A cell that never received an item counts as an empty text, so a restored grid
                // may hold either and still compare equal.
                const QTableWidgetItem* item = sgGrille->item(row, column);
                cells.append(item != nullptr ? item->text() : QString());
            }
        }
        QStringList list;
        for (int i = 0; i < lbListe->count(); ++i)
            list.append(lbListe->item(i)->text());
        QStringList history;
        for (int i = 0; i < cbHistorique->count(); ++i)
            history.append(cbHistorique->itemText(i));
        // One line per control, starting with its name: tests drop the bgNiveau line by that
        // prefix or look for a complete line such as cbCoche=0. edSecret and edLecture are absent
        // because they are never written, so a second form could not match the first on them.
        return {QStringLiteral("cbCoche=%1").arg(cbCoche->isChecked()),
                QStringLiteral("rbUn=%1 rbDeux=%2").arg(rbUn->isChecked()).arg(rbDeux->isChecked()),
                QStringLiteral("bgNiveau=%1").arg(bgNiveau->buttons().indexOf(bgNiveau->checkedButton())),
                QStringLiteral("sbBascule=%1").arg(sbBascule->isChecked()),
                QStringLiteral("edTexte=") + edTexte->text(),
                QStringLiteral("memoNotes=") + memoNotes->toPlainText(),
                QStringLiteral("reRiche=") + reRiche->toPlainText(),
                QStringLiteral("deJour=") + deJour->date().toString(Qt::ISODate),
                QStringLiteral("dtpMoment=") + dtpMoment->dateTime().toString(Qt::ISODate),
                QStringLiteral("seNombre=%1").arg(seNombre->value()),
                QStringLiteral("fneFichier=") + fneFichier->fileName(),
                QStringLiteral("dirDossier=") + dirDossier->text(),
                QStringLiteral("lbListe=") + list.join(u'|'),
                QStringLiteral("cbHistorique=") + history.join(u'|') + u' ' + cbHistorique->currentText() +
                    QStringLiteral(" @%1").arg(cbHistorique->currentIndex()),
                QStringLiteral("cbFixe=%1").arg(cbFixe->currentIndex()),
                QStringLiteral("pcPages=%1").arg(pcPages->currentIndex()),
                QStringLiteral("edDansPage=") + edDansPage->text(),
                QStringLiteral("miOption=%1").arg(miOption->isChecked()),
                QStringLiteral("sgGrille=%1 rows: ").arg(sgGrille->rowCount()) + cells.join(u'|'),
                QStringLiteral("sgGrille.B=%1").arg(sgGrille->columnWidth(1)),
                QStringLiteral("tvArbre.Nom=%1").arg(tvArbre->columnWidth(0)),
                QStringLiteral("spPanneaux=%1").arg(spPanneaux->sizes().value(0))};
    }

    // Gives every control a value other than its designed one.
    void changeEverything() {
        cbCoche->setChecked(true);
        rbDeux->setChecked(true);
        // The last of three buttons: index 2, where the designed choice is 0.
        bgNiveau->buttons().at(2)->setChecked(true);
        sbBascule->setChecked(true);
        // Outer blanks and quotes are what a key=value line loses most easily.
        edTexte->setText(QStringLiteral("  du texte, \"cité\"  "));
        edSecret->setText(QStringLiteral("secret"));
        memoNotes->setPlainText(
            QStringLiteral("Sauvegarde par Gbak.\n  gbak: ligne 2  \nSauvegarde terminée."));
        reRiche->setPlainText(QStringLiteral("riche\nsur deux lignes"));
        deJour->setDate(QDate(2024, 12, 31));
        dtpMoment->setDateTime(QDateTime(QDate(1999, 7, 14), QTime(23, 59, 58)));
        seNombre->setValue(-42);
        fneFichier->setFileName(QStringLiteral("/sauvegardes/Famille.FBK"));
        dirDossier->setText(QStringLiteral("/nulle/part"));
        lbListe->addItem(QStringLiteral("trois"));
        lbListe->setCurrentRow(2);
        cbHistorique->addItem(QStringLiteral("/home/u/c.fdb"));
        // Entry 1 is selected and another text typed over it. List, index and text then have to be
        // stored separately, as none follows from the other two.
        cbHistorique->setCurrentIndex(1);
        cbHistorique->setEditText(QStringLiteral("tapé à la main"));
        cbFixe->setCurrentIndex(2);
        pcPages->setCurrentIndex(1);
        edDansPage->setText(QStringLiteral("dans la page"));
        miOption->setChecked(true);
        // Row 1 stays without items and row 2 has a gap in column 0, so empty cells have to
        // survive as well. The filled cells contain a comma, a percent sign and a line break,
        // which the stored form of a row has to encode.
        sgGrille->setRowCount(3);
        sgGrille->setItem(0, 0, new QTableWidgetItem(QStringLiteral("a, b")));
        sgGrille->setItem(0, 1, new QTableWidgetItem(QStringLiteral(" 'x' %20 ")));
        sgGrille->setItem(2, 1, new QTableWidgetItem(QStringLiteral("deux\nlignes")));
        sgGrille->setColumnWidth(1, 77);
        tvArbre->setColumnWidth(0, 150);
        spPanneaux->setSizes({60, 140});
    }

    // The controls belong to the form through their Qt parents. These pointers are for direct
    // access, are set in the constructor and are valid as long as the form lives.
    QCheckBox* cbCoche;
    QGroupBox* gbChoix;
    QRadioButton* rbUn;
    QRadioButton* rbDeux;
    QButtonGroup* bgNiveau;
    QToolButton* sbBascule;
    QLineEdit* edTexte;
    QLineEdit* edSecret;
    QLineEdit* edLecture;
    QPlainTextEdit* memoNotes;
    QTextEdit* reRiche;
    QDateEdit* deJour;
    QDateTimeEdit* dtpMoment;
    QSpinBox* seNombre;
    FileNameEdit* fneFichier;
    DirectoryEdit* dirDossier;
    QListWidget* lbListe;
    QComboBox* cbHistorique;
    QComboBox* cbFixe;
    QTabWidget* pcPages;
    QLineEdit* edDansPage;
    QMenu* pmMenu;
    QAction* miOption;
    QTableWidget* sgGrille;
    QTreeWidget* tvArbre;
    QSplitter* spPanneaux;
};

// A form that publishes where its form-state component is.
class FormWithIniComponent : public TestForm {
    Q_OBJECT
    Q_PROPERTY(QObject* IniComponent MEMBER iniComponent)

public:
    // Null until a component is attached, which then fills it in through the property above.
    QObject* iniComponent = nullptr;
};

// readersOrder has a column of this type, and test columns travel in QVariant.
Q_DECLARE_METATYPE(TSaveEdits)

namespace {

// Every kind but feTListValue: a list widget then keeps its items (with both,
// only its value would be kept).
const TSaveEdits everyKind{feTEdit,        feTCheck,          feTComboValue,    feTComboBox,
                           feTDateEdit,    feTDateTimePicker, feTDirectoryEdit, feTFileNameEdit,
                           feTGrid,        feTListBox,        feTListView,      feTMemo,
                           feTPageControl, feTPopup,          feTRadio,         feTRadioGroup,
                           feTRichEdit,    feTSpeedButton,    feTSpinEdit,      feTVirtualTrees};

// Creates the component on the form and hands it back so that hooks and options can be added.
// Nothing is read yet: that waits for show(), so settings made on the returned pointer still take
// effect.
TOnFormInfoIni* attach(TestForm& form, TSaveEdits edits = everyKind,
                       TSavesForm placement = {sfSavePos, sfSaveSize, sfSaveSizes}) {
    auto* component = new TOnFormInfoIni(&form);
    component->SaveEdits = edits;
    component->SaveForm = placement;
    return component;
}

} // namespace

class TestOnFormInfoIni : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString settingsPath() const {
        return m_dir->filePath(QStringLiteral("appdata/Gardebase/user_config.ini"));
    }

    QByteArray settingsBytes() const {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeSettings(const QByteArray& bytes) {
        // init() creates appdata but not the program's folder in it, so that has to be made before
        // the file can be opened.
        QVERIFY(QDir().mkpath(QFileInfo(settingsPath()).path()));
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // What another run of the program would find in the file.
    SettingsFile fileOnDisk() const { return SettingsFile(settingsPath()); }

private slots:
    void init() {
        // Comes before the change of folder: an image still in memory belongs to the previous
        // test's file.
        ReleaseUserSettings();
        // Replacing the pointer deletes the previous folder with its files. As init() also runs
        // for each row of a table, rows do not see each other's settings.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(m_dir->filePath("home")) && QDir().mkpath(m_dir->filePath("appdata")));
        SetSettingsLocationsForTesting(
            SettingsLocations{m_dir->filePath("programmes/Gardebase"), m_dir->filePath("programmes/"),
                              m_dir->filePath("home"), m_dir->filePath("appdata")});
    }
    void cleanup() {
        // The settings are released while their folder is still the one in force; after that the
        // override is lifted.
        ReleaseUserSettings();
        SetSettingsLocationsForTesting(std::nullopt);
    }

    void saveChangeRestoreCompare_data() {
        QTest::addColumn<bool>("panelFilter");
        QTest::addColumn<bool>("destroyWhileVisible");
        QTest::newRow("owned controls, closed") << false << false;
        // No close event comes in this row, so the values have to be written during destruction.
        QTest::newRow("owned controls, destroyed while shown") << false << true;
        QTest::newRow("walk over panels, closed") << true << false;
    }
    void saveChangeRestoreCompare() {
        QFETCH(bool, panelFilter);
        QFETCH(bool, destroyWhileVisible);
        QStringList saved;
        {
            // On the heap, so that the row can decide how the form ends: closed first, or deleted
            // while still on the screen.
            auto* first = new TestForm;
            attach(*first)->PanelFilter = panelFilter;
            first->show();
            // Done after show(), because loading gives some controls a default when their key is
            // missing and would undo the change.
            first->changeEverything();
            saved = first->describe();
            if (panelFilter) // a button group is no control: the walk over panels does not meet it
                saved.removeIf(
                    [](const QString& line) { return line.startsWith(QLatin1String("bgNiveau")); });
            if (destroyWhileVisible) {
                delete first;
            } else {
                first->close();
                delete first;
            }
        }
        // Makes sure the comparison below can fail: a form with its designed values may not look
        // like the saved one.
        TestForm designed;
        QVERIFY(designed.describe() != saved);

        TestForm second;
        attach(second)->PanelFilter = panelFilter;
        second.show();
        QStringList restored = second.describe();
        if (panelFilter)
            restored.removeIf([](const QString& line) { return line.startsWith(QLatin1String("bgNiveau")); });
        QCOMPARE(restored, saved);
        // Options hold loFreeIni: the image is released once the controls are restored.
        QCOMPARE(UserSettings(), nullptr);
    }

    void storedLayout() {
        TestForm form;
        attach(form);
        form.show();
        form.changeEverything();
        form.close();

        const SettingsFile file = fileOnDisk();
        // Memo and rich text get a section named after form and control, FTest-memoNotes for one,
        // while the entries of lists and combos go into a section named after the control alone.
        QCOMPARE(file.sectionNames(), QStringList({"parametres", "FTest", "FTest-memoNotes", "FTest-reRiche",
                                                   "lbListe", "cbHistorique", "cbFixe"}));
        const QStringList keys = file.keyNames("FTest");
        // The screen size stands with the bounds because they are rescaled against it at the next
        // start.
        QCOMPARE(keys.mid(0, 7), QStringList({"Screen.Height", "Screen.Width", "FTest.WindowState",
                                              "FTest.Top", "FTest.Left", "FTest.Width", "FTest.Height"}));
        // The controls follow in the order of their creation. A grid takes one key per column,
        // then the row count, then one key per row. lbListe is missing from this list because its
        // items are in a section of their own.
        QCOMPARE(keys.mid(7), QStringList({"cbCoche",
                                           "gbChoix",
                                           "rbUn",
                                           "rbDeux",
                                           "bgNiveau",
                                           "sbBascule",
                                           "edTexte",
                                           "memoNotes",
                                           "reRiche",
                                           "deJour",
                                           "dtpMoment",
                                           "seNombre",
                                           "fneFichier",
                                           "dirDossier",
                                           "cbHistorique.Text",
                                           "cbHistorique.ItemIndex",
                                           "cbFixe.Text",
                                           "cbFixe.ItemIndex",
                                           "pcPages",
                                           "edDansPage",
                                           "pmMenu_miOption",
                                           "sgGrille.A",
                                           "sgGrille.B",
                                           "sgGrille.Rows",
                                           "sgGrille.0",
                                           "sgGrille.1",
                                           "sgGrille.2",
                                           "tvArbre.Nom",
                                           "tvArbre.Taille",
                                           "spPanneaux.Top"}));
        // A password and a read-only field are never written.
        QVERIFY(!file.keyExists("FTest", "edSecret"));
        QVERIFY(!file.keyExists("FTest", "edLecture"));
        QVERIFY(!settingsBytes().contains("secret"));
        QCOMPARE(file.readString("FTest", "cbCoche", QString()), "1");
        // Cells are joined by commas, so a comma inside a cell becomes %2C, a blank %20 and a
        // quote %27. The percent sign is coded too, as %25: the literal %20 in the second cell is
        // stored as %2520 and cannot be read back as a blank.
        QCOMPARE(file.readString("FTest", "sgGrille.0", QString()), "a%2C%20b,%20%27x%27%20%2520%20");
        // The memo is stored twice, line by line in its own section and as one value under its
        // key; readersOrder shows which one is used.
        QCOMPARE(file.readString("FTest-memoNotes", "L3", QString()), "Sauvegarde terminée.");
        QCOMPARE(file.readString("FTest", "memoNotes", QString()),
                 "Sauvegarde par Gbak.\n  gbak: ligne 2  \nSauvegarde terminée.");
        // Every value is on one line of its own.
        QCOMPARE(settingsBytes().count("\n"), settingsBytes().count("\r\n"));
    }

    void readersOrder_data() {
        QTest::addColumn<TSaveEdits>("edits");
        QTest::addColumn<QString>("memoText");
        // With feTEdit alone the memo is treated as one more edit field, and the section with its
        // lines is ignored.
        QTest::newRow("edit alone: the key") << TSaveEdits{feTEdit} << "par la clé";
        // Both readers run, and the one for memos comes second, so the lines replace the text from
        // the key.
        QTest::newRow("edit, then the memo reader: the lines")
            << TSaveEdits{feTEdit, feTMemo} << "par\nles lignes";
    }
    void readersOrder() {
        QFETCH(TSaveEdits, edits);
        QFETCH(QString, memoText);
        // Key and section hold different texts on purpose: the memo's content then tells which
        // reader had the last word.
        writeSettings(
            "[FTest]\r\nmemoNotes=par la clé\r\n\r\n[FTest-memoNotes]\r\nL1=par\r\nL2=les lignes\r\n"
            "Count=2\r\n");
        TestForm form;
        attach(form, edits);
        form.show();
        QCOMPARE(form.memoNotes->toPlainText(), memoText);
    }

    void listBoxWithBothKindsWritesItsValueOnly() {
        TestForm form;
        attach(form, {feTListBox, feTListValue});
        form.show();
        form.lbListe->setCurrentRow(1);
        form.close();
        const SettingsFile file = fileOnDisk();
        // With both kinds set, the selection is stored and the items are not, so the section has
        // to be absent and not just empty.
        QVERIFY(!file.sectionExists("lbListe"));
        QCOMPARE(file.readString("FTest", "lbListe.Text", QString()), "deux");
        // The fallback -5 is neither a row nor the -1 of no selection, so a missing key cannot
        // pass for either.
        QCOMPARE(file.readInteger("FTest", "lbListe.ItemIndex", -5), 1);
    }

    void comboGetsListThenTextThenIndex_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("stored list, text and index")
            << QByteArray("[FTest]\r\ncbHistorique.Text=y.fdb\r\ncbHistorique.ItemIndex=1\r\n\r\n"
                          "[cbHistorique]\r\nL1=x.fdb\r\nL2=y.fdb\r\nCount=2\r\n")
            << QStringList({"x.fdb", "y.fdb"}) << "y.fdb" << 1;
        // An index of -1 has to leave the typed text alone although it selects nothing.
        QTest::newRow("typed text kept with no selection")
            << QByteArray("[FTest]\r\ncbHistorique.Text=tapé\r\ncbHistorique.ItemIndex=-1\r\n\r\n"
                          "[cbHistorique]\r\nL1=x.fdb\r\nCount=1\r\n")
            << QStringList({"x.fdb"}) << "tapé" << -1;
        // Nothing is left to select and no index is stored: the index ends at -1 while the stored
        // text still shows.
        QTest::newRow("Count=0 empties the list")
            << QByteArray("[FTest]\r\ncbHistorique.Text=seul\r\n\r\n[cbHistorique]\r\nCount=0\r\n")
            << QStringList() << "seul" << -1;
        // The designed entries go, but the text of the first one stays in the field with no entry
        // behind it, since no other text was stored.
        QTest::newRow("Count=0 alone keeps the field's text")
            << QByteArray("[cbHistorique]\r\nCount=0\r\n") << QStringList() << "C:\\Bases\\a.fdb" << -1;
        // The index is the one thing stored. It applies to the designed list, and the text follows
        // from entry 1.
        QTest::newRow("no list section keeps the designed list")
            << QByteArray("[FTest]\r\ncbHistorique.ItemIndex=1\r\n")
            << QStringList({"C:\\Bases\\a.fdb", "serveur:/b.fdb"}) << "serveur:/b.fdb" << 1;
    }
    void comboGetsListThenTextThenIndex() {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QFETCH(int, index);
        writeSettings(stored);
        TestForm form;
        attach(form, {feTComboBox, feTComboValue});
        form.show();
        QStringList shown;
        for (int i = 0; i < form.cbHistorique->count(); ++i)
            shown.append(form.cbHistorique->itemText(i));
        QCOMPARE(shown, items);
        QCOMPARE(form.cbHistorique->currentText(), text);
        QCOMPARE(form.cbHistorique->currentIndex(), index);
    }

    void fixedDefaults_data() {
        // Kinds whose missing key does not leave the control as it was.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("expected");
        // changeEverything() has checked rbDeux. Without a stored key rbUn is checked, and rbDeux
        // drops out through the exclusion between them.
        QTest::newRow("radio button: checked") << "rbUn"
                                               << "rbUn=1 rbDeux=0";
        QTest::newRow("radio group: first button") << "bgNiveau"
                                                   << "bgNiveau=0";
        QTest::newRow("page control: first page") << "pcPages"
                                                  << "pcPages=0";
        // changeEverything() has set 2024-12-31, which the missing key replaces with the current
        // date.
        QTest::newRow("date edit: today") << "deJour"
                                          << "deJour=" + QDate::currentDate().toString(Qt::ISODate);
        QTest::newRow("check box: as it is") << "cbCoche"
                                             << "cbCoche=1";
        // The same control from the other side, so that "as it is" cannot be mistaken for a fixed
        // checked state.
        QTest::newRow("unchecked check box: as it is") << "cbCoche"
                                                       << "cbCoche=0";
    }
    void fixedDefaults() {
        QFETCH(QString, control);
        QFETCH(QString, expected);
        // The section exists, but its one key matches no control, so whichever control is read
        // finds nothing stored.
        writeSettings("[FTest]\r\nAutre=1\r\n");
        TestForm form;
        // Ahead of show() here, so that the defaults applied while loading meet controls that have
        // left their designed state.
        form.changeEverything();
        if (expected == "cbCoche=0")
            form.cbCoche->setChecked(false);
        auto* component = attach(form);
        component->OnReadComponent = [&](QObject* c, SettingsFile*, bool& keepOn) {
            // Lets a single control through to its reader. If rbDeux were read as well, its own
            // default would check it and undo the result expected for rbUn.
            keepOn = c->objectName() == control;
        };
        form.show();
        QVERIFY(form.describe().contains(expected));
    }

    void speedButtonDownRunsItsAction() {
        writeSettings("[FTest]\r\nsbBascule=1\r\n");
        TestForm form;
        int clicks = 0;
        // Connected before show(), as the click comes while the form is loading.
        connect(form.sbBascule, &QToolButton::clicked, this, [&] { ++clicks; });
        attach(form, {feTSpeedButton});
        form.show();
        QVERIFY(form.sbBascule->isChecked());
        // setChecked() alone would restore the look without a clicked signal. One click gives both
        // the state and the action, and it may not come twice.
        QCOMPARE(clicks, 1);
    }

    void passwordKeyIsStillRead() {
        // The rule for password fields concerns writing alone: a key that is already in the file
        // still fills the field.
        writeSettings("[FTest]\r\nedSecret=lu quand même\r\n");
        TestForm form;
        attach(form, {feTEdit});
        form.show();
        QCOMPARE(form.edSecret->text(), "lu quand même");
    }

    void fileNameEditInitialFolder_data() {
        QTest::addColumn<QString>("stored"); // %1: a folder that exists
        QTest::addColumn<int>("defaultDirectory");
        QTest::addColumn<bool>("hook");
        QTest::addColumn<QString>("initialDir");
        const QString exists = QDir::tempPath();
        // sdUnknown supplies no folder, so the stored text itself ends up as initialDir although
        // it names a file.
        QTest::newRow("a file name is taken as it is")
            << "/sauvegardes/x.FBK" << int(sdUnknown) << false << "/sauvegardes/x.FBK";
        // The stored folder exists, so neither sdExe nor the hook, which would answer "choisi",
        // has a say.
        QTest::newRow("an existing folder") << exists << int(sdExe) << true << exists;
        // The stored name is no existing folder, so the temporary one takes its place, written
        // with a closing slash.
        QTest::newRow("missing folder: the default directory")
            << "/sauvegardes/x.FBK" << int(sdTmp) << false << QDir::tempPath() + u'/';
        // The hook comes after the default directory and replaces it. The file name itself is
        // untouched in all four rows.
        QTest::newRow("the hook has the last word") << "/sauvegardes/x.FBK" << int(sdTmp) << true << "choisi";
    }
    void fileNameEditInitialFolder() {
        QFETCH(QString, stored);
        QFETCH(int, defaultDirectory);
        QFETCH(bool, hook);
        QFETCH(QString, initialDir);
        writeSettings("[FTest]\r\nfneFichier=" + stored.toUtf8() + "\r\n");
        TestForm form;
        auto* component = attach(form, {feTFileNameEdit});
        component->DefaultDirectory = TSystemDirectory(defaultDirectory);
        if (hook) {
            component->OnDefaultDirectory = [](QObject*, SettingsFile*, QString& value) {
                value = QStringLiteral("choisi");
            };
        }
        form.show();
        QCOMPARE(form.fneFichier->fileName(), stored);
        QCOMPARE(form.fneFichier->initialDir(), initialDir);
    }

    void vetoingHooks_data() {
        QTest::addColumn<QString>("hook");
        QTest::newRow("OnWriteComponent") << "OnWriteComponent";
        QTest::newRow("OnReadWriteComponent") << "OnReadWriteComponent";
        QTest::newRow("OnReadDataComponent") << "OnReadDataComponent";
    }
    void vetoingHooks() {
        QFETCH(QString, hook);
        TestForm form;
        // Two kinds are active, so the check box can show that a refusal stays confined to one
        // control.
        auto* component = attach(form, {feTEdit, feTCheck});
        const auto veto = [](QObject* c, bool& keepOn) {
            if (c->objectName() == QLatin1String("edTexte"))
                keepOn = false;
        };
        // The hooks differ in signature, one also passing the TSaveEdit, so each wraps the common
        // veto. All three have to keep the field out of the file, including OnReadDataComponent.
        if (hook == QLatin1String("OnWriteComponent"))
            component->OnWriteComponent = [&](QObject* c, SettingsFile*, bool& k) { veto(c, k); };
        else if (hook == QLatin1String("OnReadWriteComponent"))
            component->OnReadWriteComponent = [&](QObject* c, TSaveEdit, SettingsFile*, bool& k) {
                veto(c, k);
            };
        else
            component->OnReadDataComponent = [&](QObject* c, SettingsFile*, bool& k) { veto(c, k); };
        form.show();
        form.edTexte->setText(QStringLiteral("refusé"));
        form.close();
        const SettingsFile file = fileOnDisk();
        QVERIFY(!file.keyExists("FTest", "edTexte"));
        QVERIFY(file.keyExists("FTest", "cbCoche"));
        // Another edit field is still written: the refusal goes by control and not by kind.
        QVERIFY(file.keyExists("FTest", "edDansPage"));
    }

    void vetoedWriteLeavesSectionErased() {
        writeSettings("[FTest]\r\nancienne=1\r\n");
        TestForm form;
        auto* component = attach(form);
        bool written = false;
        // The section has already been erased when this hook is asked. Refusing therefore stops
        // the new values but does not bring the old key back.
        component->OnIniWrite = [](SettingsFile*, bool& keepOn) { keepOn = false; };
        component->OnIniWrited = [&](SettingsFile*, bool&) { written = true; };
        form.show();
        form.close();
        QVERIFY(!fileOnDisk().sectionExists("FTest"));
        // OnIniWrited reports a write that took place, so it is not called after a refusal, unlike
        // OnIniLoaded in the next test.
        QVERIFY(!written);
    }

    void vetoedLoadStillCallsLoaded() {
        writeSettings("[FTest]\r\nedTexte=stocké\r\n");
        TestForm form;
        auto* component = attach(form, {feTEdit});
        bool loaded = false;
        component->OnIniLoad = [](SettingsFile*, bool& keepOn) { keepOn = false; };
        // Called even after a refused load, with the file still available and keepOn false, which
        // is how a handler can tell that nothing was restored.
        component->OnIniLoaded = [&](SettingsFile* ini, bool& keepOn) { loaded = ini != nullptr && !keepOn; };
        form.show();
        QVERIFY(loaded);
        QCOMPARE(form.edTexte->text(), QString());
    }

    void vetoedPanelIsNotEntered() {
        writeSettings("[FTest]\r\nedTexte=stocké\r\nedDansPage=stocké\r\nedLecture=stocké\r\n");
        TestForm form;
        auto* component = attach(form, {feTEdit});
        // Walks from container to container instead of over the owned controls, so a refused
        // container also hides what it holds.
        component->PanelFilter = true;
        component->OnReadComponent = [](QObject* c, SettingsFile*, bool& keepOn) {
            // Refuses pcPages and accepts edDansPage by name: if that field stays empty, it is
            // because its container was not entered.
            keepOn = c->objectName() != QLatin1String("pcPages");
        };
        form.show();
        QCOMPARE(form.edTexte->text(), "stocké");
        QCOMPARE(form.edDansPage->text(), QString());
        // The read-only rule belongs to the walk over owned controls only.
        QCOMPARE(form.edLecture->text(), "stocké");
    }

    void errorInOneControlSkipsToTheNext() {
        // fneFichier stands before dirDossier on the form, so its exception comes before the
        // second field is read.
        writeSettings("[FTest]\r\nfneFichier=/a.fbk\r\ndirDossier=/stocké\r\n");
        {
            TestForm form;
            // Set before loading and left on until after close(), so reading and writing both run
            // into the exception.
            form.fneFichier->failing = true;
            attach(form, {feTFileNameEdit, feTDirectoryEdit});
            form.show();
            QCOMPARE(form.dirDossier->text(), "/stocké");
            form.dirDossier->setText(QStringLiteral("/changé"));
            form.close();
        }
        const SettingsFile file = fileOnDisk();
        // The stored /a.fbk goes as well: the section is erased before writing, and the broken
        // control adds nothing to the new one.
        QVERIFY(!file.keyExists("FTest", "fneFichier"));
        QCOMPARE(file.readString("FTest", "dirDossier", QString()), "/changé");
    }

    void placement_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<int>("state");
        // The present screen is written into the file as the saved one, which keeps rescaling out
        // of the expected numbers.
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        const QByteArray screenKeys = QStringLiteral("Screen.Height=%1\r\nScreen.Width=%2\r\n")
                                          .arg(screen.height())
                                          .arg(screen.width())
                                          .toUtf8();
        // Empty bytes mean that no file is written at all, and the form is then compared with one
        // that has no component.
        QTest::newRow("first run: where the form would be without the component")
            << QByteArray() << QRect() << int(Qt::WindowNoState);
        QTest::newRow("stored position and size")
            << "[FTest]\r\n" + screenKeys +
                   "FTest.WindowState=0\r\nFTest.Top=30\r\nFTest.Left=20\r\n"
                   "FTest.Width=500\r\nFTest.Height=400\r\n"
            << QRect(20, 30, 500, 400) << int(Qt::WindowNoState);
        // Null bounds mean that position and size are not compared in this row or the next:
        // neither stores any, and the state is what counts.
        QTest::newRow("maximized") << "[FTest]\r\n" + screenKeys + "FTest.WindowState=1\r\n"
                                   << QRect() << int(Qt::WindowMaximized);
        QTest::newRow("minimized") << "[FTest]\r\n" + screenKeys + "FTest.WindowState=2\r\n"
                                   << QRect() << int(Qt::WindowMinimized);
    }
    void placement() {
        QFETCH(QByteArray, stored);
        QFETCH(QRect, bounds);
        QFETCH(int, state);
        if (!stored.isEmpty())
            writeSettings(stored);
        TestForm form;
        // No control kinds and no sfSaveSizes: the window's own placement is all that is restored.
        attach(form, {}, {sfSavePos, sfSaveSize});
        form.show();
        // Masked because windowState() may also carry the active flag, which depends on focus.
        QCOMPARE(int(form.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)), state);
        if (stored.isEmpty()) {
            // Where a new window appears is up to the system, so the reference is a second form,
            // shown the same way without a component.
            TestForm alone;
            alone.show();
            QCOMPARE(QRect(form.pos(), form.size()), QRect(alone.pos(), alone.size()));
        } else if (!bounds.isNull()) {
            QCOMPARE(QRect(form.pos(), form.size()), bounds);
        }
    }

    void placementSurvivesClosing_data() {
        QTest::addColumn<int>("state");
        QTest::newRow("normal") << int(Qt::WindowNoState);
        QTest::newRow("maximized") << int(Qt::WindowMaximized);
        QTest::newRow("minimized") << int(Qt::WindowMinimized);
    }
    void placementSurvivesClosing() {
        QFETCH(int, state);
        {
            TestForm form;
            attach(form, {}, {sfSavePos, sfSaveSize});
            form.show();
            // Position and size are set before the state, so 50, 60 and 500 x 400 are the normal
            // bounds to which a minimized window returns.
            form.move(50, 60);
            form.resize(500, 400);
            form.setWindowState(Qt::WindowStates(state));
            form.close();
        }
        TestForm form;
        attach(form, {}, {sfSavePos, sfSaveSize});
        form.show();
        QCOMPARE(int(form.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)), state);
        // A minimized window stores its normal bounds and gets them back. A maximized one stores
        // none, so there is nothing to compare.
        if (state != Qt::WindowMaximized)
            QCOMPARE(QRect(form.pos(), form.size()), QRect(50, 60, 500, 400));
    }

    void closingMaximizedKeepsNoBounds() {
        TestForm form;
        attach(form, {}, {sfSavePos, sfSaveSize});
        form.show();
        form.setWindowState(Qt::WindowMaximized);
        form.close();
        const SettingsFile file = fileOnDisk();
        // The complete key list, so that no Top or Width slips in: bounds taken from a maximized
        // window would be read as normal ones at the next start.
        QCOMPARE(file.keyNames("FTest"), QStringList({"Screen.Height", "Screen.Width", "FTest.WindowState"}));
        QCOMPARE(file.readInteger("FTest", "FTest.WindowState", -1), 1);
    }

    void iniComponentPropertyIsSet() {
        FormWithIniComponent form;
        TOnFormInfoIni* component = attach(form);
        // Set on attaching: the form has not been shown at this point.
        QCOMPARE(form.iniComponent, component);
        // A dynamic property is not one the form publishes.
        TestForm plain;
        plain.setProperty("IniComponent", QVariant());
        attach(plain);
        QVERIFY(plain.property("IniComponent").isNull());
    }

    void saveAllFormsOfTheOwnersName() {
        TestForm form;
        auto* component = attach(form, {feTEdit});
        form.show();
        form.edTexte->setText(QStringLiteral("enregistré"));
        // Writes while the form stays open, without a close, and releases the settings afterwards,
        // as the last check shows.
        component->SaveAllForms(true);
        QCOMPARE(fileOnDisk().readString("FTest", "edTexte", QString()), "enregistré");
        QCOMPARE(UserSettings(), nullptr);
    }

    void valueTexts_data() {
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("plain") << QStringList({"a", "b"});
        // Three empty cells have to come back as three, not as one or none, so the separators
        // count and not the text between them.
        QTest::newRow("empty cells") << QStringList({"", "", ""});
        // %41 is the percent code of the letter A: if the percent sign were not coded itself, the
        // cell would come back as A.
        QTest::newRow("separators and quotes") << QStringList({"a,b", "\"c\"", "'d'", "%41"});
        QTest::newRow("blanks and line breaks") << QStringList({" a ", "b\r\nc", "\t"});
    }
    void valueTexts() {
        QFETCH(QStringList, cells);
        const QString text = controlvalues::rowText(cells);
        // A row is one value on one line of the settings file, so blanks, quotes and line breaks
        // may not appear in it uncoded.
        QVERIFY(!text.contains(u' ') && !text.contains(u'"') && !text.contains(u'\n'));
        QCOMPARE(controlvalues::rowCells(text), cells);
        const QDateTime moment(QDate(1925, 1, 2), QTime(3, 4, 5));
        QCOMPARE(controlvalues::dateTimeFromText(controlvalues::dateTimeText(moment)), moment);
    }
};

// The forms are real widgets, so this macro, which creates a QApplication, is needed here. No main
// of its own is required, because init() sets the locations for each test.
QTEST_MAIN(TestOnFormInfoIni)
#include "test_onforminfoini.moc"
