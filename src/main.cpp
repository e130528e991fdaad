#include "base/FileTypes.h"
#include "app/Main.h"

int main(int argc, char *argv[])
{
    // The file types come first, then the application object; its events run in the event loop.
    gFileTypes::_Initialize();
    Main app(argc, argv);
    const QStringList files = Main::arguments().mid(1);
    if (app.Launch_HandOver(files))
        return 0;
    app.Start(files);
    return Main::exec();
}
