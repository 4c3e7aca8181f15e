/*
 * Works by successive replacements on a copy: links go first, while their brackets and label are
 * still intact, then the marks. Single "*" and "_" are removed wherever they stand, so
 * "snake_case" becomes "snakecase".
 */
#include "MarkdownPlainText.h"

#include "Platform/Text/UnicodeText.h"

#include <QRegularExpression>

namespace MarkdownPlainText {

QString preview(const QString &markdown)
{
    static const QRegularExpression link
        = UnicodeText::regex(QStringLiteral(R"(\[([^\]]+)\]\([^)]+\))"));
    static const QRegularExpression space = UnicodeText::regex(QStringLiteral(R"(\s+)"));

    QString text = markdown;
    text.replace(link, QStringLiteral("\\1"));
    for (const QString &mark : {QStringLiteral("**"), QStringLiteral("__"), QStringLiteral("*"),
                                QStringLiteral("_"), QStringLiteral("`")})
        text.remove(mark);
    text.replace(space, QStringLiteral(" "));
    return UnicodeText::trimmed(text);
}

} // namespace MarkdownPlainText
