#include "app_entry.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Sorvan"));
    window.setGeometry(10, 10, 1400, 900);
    if (!sorvanMain(&window, app.arguments().mid(1)))
        return 1;
    window.show();
    return app.exec();
}
