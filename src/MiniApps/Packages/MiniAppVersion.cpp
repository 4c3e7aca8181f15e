/*
 * Cuts a version at its dots, reduces each piece to one number and lets the first position that
 * differs decide.
 */
#include "MiniAppVersion.h"

#include <QStringList>
#include <charconv>

namespace {

qint64 leadingNumber(const QString &piece)
{
    const QList<uint> scalars = piece.toUcs4();
    QByteArray digits;
    for (uint scalar : scalars) {
        // isNumber() also accepts numeric characters beyond ASCII, and one of those in the run
        // voids the piece: "2b" gives 2, but "2²" gives 0.
        if (!QChar::isNumber(char32_t(scalar)))
            break;
        if (scalar < '0' || scalar > '9')
            return 0;
        digits.append(char(scalar));
    }
    qint64 value = 0;
    const auto [end, error]
        = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    // An empty run fails here too, since from_chars finds no digits.
    if (error != std::errc() || end != digits.constData() + digits.size())
        return 0;
    return value;
}

} // namespace

QList<qint64> MiniAppVersion::parts(const QString &version)
{
    QList<qint64> numbers;
    for (const QString &piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts))
        numbers.append(leadingNumber(piece));
    return numbers;
}

bool MiniAppVersion::isGreater(const QString &a, const QString &b)
{
    const QList<qint64> left = parts(a);
    const QList<qint64> right = parts(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        // "1" against "1.0.1" compares 1 with 1, 0 with 0, then 0 with 1, so it is not greater.
        const qint64 x = left.value(i, 0);
        const qint64 y = right.value(i, 0);
        if (x != y)
            return x > y;
    }
    return false;
}
