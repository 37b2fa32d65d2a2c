#pragma once
// Until the Qt application object exists, a failure to reach the display makes
// Qt end the process with an abort and a core dump. This handler turns such a
// fatal message into a clear line on standard error and exit code 1.

// Installs the handler; call before the QApplication is created.
void installStartupMessageHandler();

// Restores Qt's own handler once the application object exists.
void removeStartupMessageHandler();
