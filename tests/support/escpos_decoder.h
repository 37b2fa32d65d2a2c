#pragma once
// A small reader of the ESC/POS commands the program sends (ESC @, GS v 0,
// ESC d, GS V, ESC p): it lists them in order and rebuilds the printed
// picture, so tests check what a printer would print rather than the bytes.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

struct EscPosBand
{
    int widthBytes = 0;
    int rows = 0;
    int heightHighByte = 0;
    int mode = 0;
};

struct DecodedEscPos
{
    // One word per command in order: "init", "raster", "feed", "cut", "drawer".
    QStringList commands;
    QList<EscPosBand> bands;
    // The raster bands stacked: 8 × width bytes wide, ink 0 (black), paper 255.
    QImage image;
    int feedLines = -1;
    // GS V: the mode byte and, for modes 65 and 66, n.
    int cutMode = -1;
    int cutFeed = -1;
    // ESC p m t1 t2.
    int drawerPin = -1;
    int drawerOn = -1;
    int drawerOff = -1;
};

// Throws std::runtime_error on an unknown command, a truncated one, or bands
// of different widths.
DecodedEscPos decodeEscPos(const QByteArray& bytes);
