#pragma once

#include "WidgetResult.h"

#include "LLM/CancelToken.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

// The image card's "Save to Downloads": takes the picture's bytes from the media cache, else
// from the network, writes them to a new file in the user's Downloads folder under a clean,
// unused name, and shows the file in the file manager.
//
// A save never replaces a file: the name is claimed when the finished file is moved into place,
// and a name taken meanwhile moves on to the next one. Bytes that are no picture are not saved.
class WidgetImageDownloader
{
public:
    static constexpr int MaxStemLength = 48; // characters
    static constexpr int MaxNumberedName = 99; // "stem-2" … "stem-99", then a random suffix

    WidgetImageDownloader() = delete;

    // The path of the file written. Errors: the fetch's own, NotAnImage, WriteFailed.
    static QCoro::Task<WidgetResult<QString>> saveToDownloads(QUrl image, QString suggestedName,
                                                              CancelToken cancel = {});

    // The suggested name made safe: trimmed; everything but letters, marks and digits of any
    // script, "-", "_" and spaces becomes "-"; runs of spaces become one "-"; "-" trimmed from
    // both ends; at most 48 characters; "brimlet-image" when nothing is left.
    static QString sanitizeFilename(const QString &name);
    // The image URL's extension, in its own letter case, when it names a picture format;
    // otherwise "jpg".
    static QString fileExtension(const QUrl &image);

    // The folder saves go to: the Downloads folder (the temporary folder when there is none),
    // or what a test set.
    static QString downloadsFolder();
    static void setDownloadsFolderForTesting(const std::optional<QString> &folder);

    // Writes `bytes` as stem.extension in `folder`, or under the first free name of
    // stem-2 … stem-99 and then stem-<6 random hex digits>, never over an existing file.
    static WidgetResult<QString> writeNewFile(const QString &folder, const QString &stem,
                                              const QString &extension, const QByteArray &bytes);
};
