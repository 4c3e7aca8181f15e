/*
 * Scans a text's UTF-16 units and stops at the first Cyrillic one.
 */
#include "QueryScript.h"

namespace QueryScript {

bool hasCyrillicBlockLetter(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    }
    return false;
}

} // namespace QueryScript
