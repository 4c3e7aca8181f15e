#pragma once

#include <QList>
#include <QString>

// The loose version texts of mini-app manifests, compared by their dotted numbers only:
// "1.10" is higher than "1.9", "1.0.0" equals "1", "2.0-beta" reads as 2.0.
class MiniAppVersion
{
public:
    MiniAppVersion() = delete;

    // The numbers of the pieces between dots (empty pieces dropped): each piece's leading run of
    // numeric characters read as a decimal; a piece without one, or whose run is not ASCII digits
    // or does not fit 64 bits, counts 0.
    static QList<qint64> parts(const QString &version);
    // Whether `a` is higher than `b`, a missing number counting 0.
    static bool isGreater(const QString &a, const QString &b);
};
