/*
 * Cuts a text at its grapheme boundaries, so a letter with its combining accent, or a surrogate
 * pair, stays one entry.
 */
#include "DemoCharacters.h"

#include <QTextBoundaryFinder>

QStringList demoCharacters(const QString &text)
{
    QStringList characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        if (end > start)
            characters << text.mid(start, end - start);
        start = end;
    }
    return characters;
}
