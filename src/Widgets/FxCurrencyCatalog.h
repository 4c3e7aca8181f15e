#pragma once

#include <QString>
#include <QStringList>

// The currency codes the FX card offers in its menus. Pure and callable from any thread.
namespace FxCurrencyCatalog {

// The 32 codes in alphabetical order.
const QStringList &codes();

// The menu for a card showing `code`: the catalog when it lists the code (compared upper
// case), otherwise the catalog with the code added in its alphabetical place. Any text is
// accepted and listed.
QStringList ensureListed(const QString &code);

} // namespace FxCurrencyCatalog
