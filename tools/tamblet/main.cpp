// tamblet: the virtual printer tool. Installs and removes the printer,
// shows its console, and turns each print job into files for the client.
#include "platform/display/Display.h"
#include "printer/TambletApp.h"

int main() {
    // The console and the save dialog show on the user's display when
    // there is one.
    vplat::display::start();
    CTambletApp app;
    return app.RunApplication();
}
