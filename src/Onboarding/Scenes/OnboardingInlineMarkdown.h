#pragma once

#include <QString>
#include <optional>

// The inline markdown of the ask scene's sample answers ("**bold**" and "[title](address)") as
// Qt Quick's styled text. A text that does not parse (a bold run left open) gives nothing, and
// the scene then shows it as plain text, asterisks and brackets included.
namespace OnboardingInlineMarkdown {

std::optional<QString> toStyledText(const QString &markdown);
// The text as plain characters, escaped for styled text.
QString escaped(const QString &text);

} // namespace OnboardingInlineMarkdown
