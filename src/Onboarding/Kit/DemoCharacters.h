#pragma once

#include <QString>
#include <QStringList>

// The user-perceived characters of a text, in order: what a demo scene types one at a time.
QStringList demoCharacters(const QString &text);
