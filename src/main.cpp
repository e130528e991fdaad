#include "base/FileTypes.h"
#include "app/Main.h"

int main(int argc, char *argv[])
{
    // The file types come first, then the application object; its events run in the event loop.
    gFileTypes::_Initialize();
    Main app(argc, argv);
    app.Start(Main::arguments().mid(1));
    return Main::exec();
}
