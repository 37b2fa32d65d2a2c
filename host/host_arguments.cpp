/*
 * Turns the entry's argv into a list of texts without the program name. On Windows, once an
 * application object exists, Qt's own split of the wide command line is returned instead.
 */
#include "host_arguments.h"

#include <QStringDecoder>

#ifdef Q_OS_WIN
#include <QCoreApplication>
#endif

QStringList hostArguments(int argc, char** argv)
{
#ifdef Q_OS_WIN
    // Qt splits GetCommandLineW() with the Windows rules and keeps UTF-16.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (QCoreApplication::instance())
        return QCoreApplication::arguments().mid(1);
#endif
    QStringList arguments;
    for (int i = 1; i < argc && argv; ++i) {
        // A null entry keeps its slot as an empty text.
        if (!argv[i]) {
            arguments.append(QString());
            continue;
        }
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(QByteArrayView(argv[i]));
        arguments.append(decoder.hasError() ? QString() : text);
    }
    return arguments;
}
