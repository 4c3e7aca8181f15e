#pragma once

#include <QString>
#include <QStringView>

// Text that comes from a package (an app's name, summary, version), made safe to show. Direction
// controls in it are dropped, so a name cannot reverse or reorder what stands beside it nor pose
// as another name; set among the program's own words, it is also isolated, so a name in a
// right-to-left script keeps to its own place in the sentence.
class MiniAppDisplayText
{
public:
    MiniAppDisplayText() = delete;

    // The text without the embedding, override and isolate controls (U+202A–U+202E,
    // U+2066–U+2069).
    static QString withoutDirectionControls(const QString &text);
    // The text without direction controls, between a first-strong isolate and its closing
    // mark (U+2068 … U+2069): for package text placed inside a sentence of the program.
    static QString isolated(const QString &text);
    // Unicode characters (code points), the measure the manifest's bounds are given in.
    static qsizetype characterCount(QStringView text);
    // At most `limit` characters, followed by "…" when the text was longer; a character is
    // never split.
    static QString clipped(const QString &text, qsizetype limit);
};
