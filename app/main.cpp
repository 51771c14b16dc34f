#include "app/closewhenidle.h"
#include "app/commandline.h"
#include "app/commandlinemain.h"
#include "app/gardebaseapplication.h"
#include "app/i18n/lclcatalogue.h"
#include "app/i18n/toolkitfrench.h"
#include "app/i18n/translateunit.h"
#include "app/terminationsignals.h"
#include "dialogs/loadnamedimage.h"
#include "dialogs/messagedialog.h"
#include "driver/clientlibraryname.h"
#include "driver/enginewarmup.h"
#include "driver/icusearch.h"
#include "driver/standardinput.h"
#include "platform/utf8locale.h"
#include "window/startuptrace.h"
#include "window/tfmain.h"

#include <QIcon>
#include <QImage>
#include <QStringList>

#include <future>

int main(int argc, char* argv[]) {
    StartupStep("main");
    // The engine's first attachment, in the window's check or an operation, then finds its ICU
    // at once.
    ShortenEngineIcuSearch();
    // Before the engine or Qt read the locale: an accented name must reach the engine whole even
    // when no locale is set, as under a scheduler.
    platform::useUtf8CharacterSet();
    // The in-process engine may read the program's standard input (a truncated backup makes it
    // ask for the next volume): it must find end of file there, never a terminal or a pipe.
    EnsureStandardInputIsNull();
    SetClientLibraryNameQuery(ClientLibraryName);
    // "--sauvegarde BASE FICHIER", "--help", ...: a run without any window.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (commandline::wanted(arguments))
        return RunCommandLine(argc, argv);

    RegisterLclFrenchCatalogue();
    InstallMessageDialogHandlers();

    GardebaseApplication application(argc, argv);
    StartupStep("application");
    // The engine starts on a thread of its own while the window is built and painted (once the
    // application is there: the client library beside the program is found through it).
    const EngineWarmUp engineWarmUp;
    // The icon's drawings are decoded on a thread of their own meanwhile too.
    std::future<QList<QImage>> iconDrawings = std::async(std::launch::async, ProgramIconDrawings);
    // Qt's own French first: the program's catalogue, installed after it, is searched before it.
    UseToolkitFrench();
    TranslateUnitFromEmbeddedPO(QStringLiteral("lclstrconsts"), QStringLiteral("fr"));
    StartupStep("translations");

    // The session's request to end closes the window as its close box would; a backup or a
    // restore under way ends first.
    TerminationSignals termination;
    TFMain mainWindow;
    StartupStep("window built");
    mainWindow.checkAfterFirstPaint();
    CloseWhenIdle closer(mainWindow);
    QObject::connect(&termination, &TerminationSignals::requested, &closer, &CloseWhenIdle::request);
    // Every window of the program, messages and progress windows included, carries its icon.
    QApplication::setWindowIcon(IconOfDrawings(iconDrawings.get()));
    mainWindow.show();
    StartupStep("window shown");
    // The database is checked after the first paint: the client library's first connection,
    // where it puts its own handlers in place of ours, comes later and the watch answers it.
    // Taking them back now covers a library loaded while the window was built.
    termination.reclaim();
    return application.exec();
}
