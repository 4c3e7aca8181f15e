#include "OnboardingInlineMarkdown.h"

namespace OnboardingInlineMarkdown {

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

namespace {

// A link "[title](address)" at `at`: its length in the text, its title and address.
struct Link
{
    qsizetype length = 0;
    QString title;
    QString address;
};

std::optional<Link> linkAt(const QString &text, qsizetype at)
{
    const qsizetype close = text.indexOf(u']', at + 1);
    if (close < 0 || close + 1 >= text.size() || text.at(close + 1) != u'(')
        return std::nullopt;
    const qsizetype end = text.indexOf(u')', close + 2);
    if (end < 0)
        return std::nullopt;
    const QString title = text.mid(at + 1, close - at - 1);
    const QString address = text.mid(close + 2, end - close - 2);
    if (title.isEmpty() || address.isEmpty() || address.contains(u' '))
        return std::nullopt;
    return Link {end - at + 1, title, address};
}

} // namespace

std::optional<QString> toStyledText(const QString &markdown)
{
    QString out;
    bool bold = false;
    for (qsizetype i = 0; i < markdown.size();) {
        if (markdown.mid(i, 2) == u"**") {
            out += bold ? u"</b>"_qs : u"<b>"_qs;
            bold = !bold;
            i += 2;
            continue;
        }
        if (markdown.at(i) == u'[') {
            if (const auto link = linkAt(markdown, i)) {
                out += u"<a href=\""_qs + escaped(link->address) + u"\">"_qs + escaped(link->title)
                    + u"</a>"_qs;
                i += link->length;
                continue;
            }
        }
        out += escaped(markdown.at(i));
        ++i;
    }
    if (bold)
        return std::nullopt;
    return out;
}

} // namespace OnboardingInlineMarkdown
