#include "base/AppFolders.h"
#include "base/FileTypes.h"
#include "app/Main.h"

namespace {

QtMessageHandler g_next = nullptr;

// Qt looks at the runtime folder while it starts and complains when there is none or it is not the
// user's alone. The program keeps nothing there (its lock and socket live in its own private folder),
// so those lines would only mislead.
void quietAboutRuntimeFolder(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: "))
        && (message.contains(QLatin1String("XDG_RUNTIME_DIR")) || message.contains(QLatin1String("runtime directory"))))
        return;
    if (g_next)
        g_next(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    // The file types come first, then the application object; its events run in the event loop.
    gFileTypes::_Initialize();
    // Qt makes the runtime folder as it starts.
    AppFolders::ignoreRelativeXdgFolders();
    g_next = qInstallMessageHandler(quietAboutRuntimeFolder);
    int code = 0;
    {
        Main app(argc, argv);
        qInstallMessageHandler(g_next);
        QObject::connect(&app, &Main::launchEnded, &app, [](int code) { Main::exit(code); });
        app.Launch(Main::arguments().mid(1));
        code = Main::exec();
        app.End();
    }
    return code;
}
