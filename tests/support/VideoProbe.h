#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

// What a video file holds, read back with the FFmpeg libraries: its first video stream's codec,
// size, frame rate and length, and a digest of every decoded frame (equal digests, equal
// pictures).
struct VideoProbe
{
    QString error; // empty when the file was read to its end
    QString codec; // "h264"
    QString profile; // "Baseline", "Constrained Baseline", …
    QSize size;
    double framesPerSecond = 0;
    double seconds = 0;
    QList<QByteArray> frameDigests;

    static VideoProbe read(const QString &path);
};
