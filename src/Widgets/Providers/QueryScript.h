#pragma once

#include <QStringView>

// Which language edition or search language a query is asked in.
namespace QueryScript {

// Whether the text holds a code point of the Cyrillic block (U+0400 to U+04FF; the supplement
// and the extended blocks do not count).
bool hasCyrillicBlockLetter(QStringView text);

} // namespace QueryScript
