/*
 * Checks how the text of a manifest.json becomes a record, and what the program then shows of it.
 * Most tests hand bytes to decodeManifest, which gives either a manifest or an error, and compare
 * the exact wording of the failure. Others take decoded or hand-built manifests on to the summary,
 * the replacement sentence, the icon name or the version comparison. Nothing here touches the disk
 * and the tests share no state, so they can run in any order.
 */
#include "MiniApps/Packages/MiniAppDisplayText.h"
#include "MiniApps/Packages/MiniAppIcon.h"
#include "MiniApps/Packages/MiniAppManifestValidator.h"
#include "MiniApps/Packages/MiniAppReplacement.h"
#include "MiniApps/Packages/MiniAppVersion.h"

#include <QJsonDocument>
#include <QTest>

using Case = MiniAppManifestValidationError::Case;

// Qt Test pairs a function with the one of the same name ending in _data and runs it once for each
// row added there, so the two have to be renamed together. The columns must match the QFETCH names
// and types.
class TestMiniAppManifest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: manifest.json bytes, and the description of the failure ("" when they decode).
    void decodeOutcomes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("failure");

        // The three required fields without the braces around them, so that a row can append one
        // more field before closing the object.
        const QByteArray base = R"("id":"app.test.notes","name":"Notes","version":"1.0")";
        // A null QString marks a row that must decode.
        QTest::newRow("minimal") << "{" + base + "}" << QString();
        // An array is valid JSON, yet it is reported as a missing manifest. A number or a text at
        // the top level is a reader failure instead, tested further down.
        QTest::newRow("top-level array") << QByteArray("[1,2]") << "manifest.json not found";
        // The object lacks id, name and version, but the permission is what gets reported: the
        // words are checked before the required keys. Case counts, so Storage is not storage.
        QTest::newRow("unknown permission named before a missing key")
            << QByteArray(R"({"permissions":["storage","Storage"]})")
            << "Unknown permission: Storage";
        // The expected text has two spaces: one belongs to the message, the other to the word
        // itself, which is not trimmed before the lookup.
        QTest::newRow("unknown permission as written, untrimmed")
            << "{" + base + R"(,"permissions":[" llm"]})"
            << "Unknown permission:  llm";
        QTest::newRow("empty id") << QByteArray(R"({"id":"","name":"N","version":"1"})")
                                  << "manifest.id is required";
        // The id is trimmed before it is judged, so spaces alone count as no id at all.
        QTest::newRow("id of spaces")
            << QByteArray(R"({"id":"   ","name":"N","version":"1"})") << "manifest.id is required";
        // Trimmed to ab, which is one character short of the minimum of three; the message names
        // the trimmed form.
        QTest::newRow("two letters") << QByteArray(R"({"id":" ab ","name":"N","version":"1"})")
                                     << "manifest.id is invalid: ab";
        QTest::newRow("upper case") << QByteArray(R"({"id":"App.notes","name":"N","version":"1"})")
                                    << "manifest.id is invalid: App.notes";
        QTest::newRow("underscore") << QByteArray(R"({"id":"my_app","name":"N","version":"1"})")
                                    << "manifest.id is invalid: my_app";
        // A slash is refused, so an id cannot carry a path such as a/../b.
        QTest::newRow("slash") << QByteArray(R"({"id":"a/../b","name":"N","version":"1"})")
                               << "manifest.id is invalid: a/../b";
        QTest::newRow("trailing dot") << QByteArray(R"({"id":"notes.","name":"N","version":"1"})")
                                      << "manifest.id is invalid: notes.";
        QTest::newRow("leading dash") << QByteArray(R"({"id":"-notes","name":"N","version":"1"})")
                                      << "manifest.id is invalid: -notes";
        QTest::newRow("non-ASCII") << QByteArray(R"({"id":"notés","name":"N","version":"1"})")
                                   << QStringLiteral("manifest.id is invalid: notés");
        // Inside the raw string, \n is a JSON escape that the reader turns into a line break; in
        // the expected text it is already one. Only line breaks around an id are trimmed away, not
        // one within it.
        QTest::newRow("inner line break")
            << QByteArray(R"({"id":"abc\ndef","name":"N","version":"1"})")
            << "manifest.id is invalid: abc\ndef";
        QTest::newRow("name of spaces") << QByteArray(R"({"id":"abc","name":"  ","version":"1"})")
                                        << "manifest.name is required";
        QTest::newRow("version of spaces")
            << QByteArray(R"({"id":"abc","name":"N","version":" \n"})")
            << "manifest.version is required";
        // An entry that is present but empty is refused, whereas a null one falls back to
        // index.html, as recordKeepsTheFileAsWritten shows.
        QTest::newRow("empty entry") << "{" + base + R"(,"entry":""})"
                                     << "manifest.entry is empty";
    }
    void decodeOutcomes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, failure);
        MiniAppError error = MiniAppManifestValidationError();
        const auto manifest = MiniAppManifestValidator::decodeManifest(bytes, &error);
        if (failure.isEmpty()) {
            QVERIFY2(manifest, qPrintable(error.description()));
            return;
        }
        QVERIFY(!manifest);
        // The failure has to be one of the package rules, not an error of the JSON reader that
        // happens to read alike.
        QVERIFY(error.validation());
        QCOMPARE(error.description(), failure);
    }

    // Failures of the JSON reader and of the field types keep a readable text of their own and
    // are not mistaken for package rules.
    void readerAndTypeFailures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("{\"id\":");
        QTest::newRow("top-level number") << QByteArray("42");
        QTest::newRow("top-level text") << QByteArray("\"notes\"");
        // The byte 0xFF never occurs in UTF-8, so the text is refused even though its JSON
        // structure is complete.
        QTest::newRow("not UTF-8")
            << QByteArray("{\"id\":\"ab\xff\",\"name\":\"N\",\"version\":\"1\"}");
        // An absent name is a failure of the field's type. The rule "manifest.name is required" is
        // for a name that is there but blank.
        QTest::newRow("missing name") << QByteArray(R"({"id":"abc","version":"1"})");
        QTest::newRow("numeric id") << QByteArray(R"({"id":5,"name":"N","version":"1"})");
        // For a required field null is a failure, unlike the null entry that gets its default.
        QTest::newRow("null version") << QByteArray(R"({"id":"abc","name":"N","version":null})");
        QTest::newRow("numeric summary")
            << QByteArray(R"({"id":"abc","name":"N","version":"1","summary":3})");
        QTest::newRow("permissions as one text")
            << QByteArray(R"({"id":"abc","name":"N","version":"1","permissions":"storage"})");
        QTest::newRow("permission list holding a number")
            << QByteArray(R"({"id":"abc","name":"N","version":"1","permissions":["storage",1]})");
        // The unknown word comes first in the list, yet it is not reported as an unknown
        // permission: an element of the wrong type makes the whole list fail before its words are
        // looked up.
        QTest::newRow("unknown word beside a number")
            << QByteArray(R"({"id":"abc","name":"N","version":"1","permissions":["bogus",1]})");
    }
    void readerAndTypeFailures()
    {
        QFETCH(QByteArray, bytes);
        // Starts out as a package-rule error, so the check below passes only if the decoder has
        // put another kind of error in its place.
        MiniAppError error = MiniAppManifestValidationError();
        QVERIFY(!MiniAppManifestValidator::decodeManifest(bytes, &error));
        QVERIFY(!error.validation());
        // Just a non-empty text is asked for; the wording of these failures is free to change.
        QVERIFY(!error.description().isEmpty());
    }

    void recordKeepsTheFileAsWritten()
    {
        // One manifest with many oddities that must still decode: spaces around the id, a null
        // entry, a permission given twice, a blank summary and the key "extra".
        const auto manifest = MiniAppManifestValidator::decodeManifest(
            R"({"id":"  app.test.notes ","name":"Notes","version":"1.0","entry":null,
                "permissions":["storage","llm","storage"],"summary":"  ","extra":{"x":1},
                "minHostVersion":"2.0"})");
        QVERIFY(manifest);
        // The id keeps its spaces in the record, so code that compares ids or builds paths from
        // them needs trimmedId.
        QCOMPARE(manifest->id, QStringLiteral("  app.test.notes "));
        QCOMPARE(manifest->trimmedId(), QStringLiteral("app.test.notes"));
        QCOMPARE(manifest->entry, QStringLiteral("index.html"));
        // The order and the repeated word are kept; the list is not reduced to a set on decoding.
        QCOMPARE(manifest->permissions,
                 (QList<MiniAppPermission> {MiniAppPermission::Storage, MiniAppPermission::Llm,
                                            MiniAppPermission::Storage}));
        QCOMPARE(manifest->minHostVersion, QStringLiteral("2.0"));
        // A blank summary counts as none, and a sentence is made from the name. The marks U+2068
        // and U+2069 isolate the name, so its writing direction cannot affect the words around it.
        QCOMPARE(manifest->displaySummary(),
                 QStringLiteral("Adds \u2068Notes\u2069 to your island."));

        // Encoding writes entry and permissions always and leaves absent values out; decoding it
        // again gives the same record.
        const QJsonObject json = manifest->toJson();
        QVERIFY(!json.contains(QStringLiteral("icon")));
        QVERIFY(json.contains(QStringLiteral("entry")));
        // Compared as whole records, so a field that toJson forgot would show up here if it
        // differs from its default.
        QCOMPARE(MiniAppManifestValidator::decodeManifest(QJsonDocument(json).toJson()), manifest);
    }

    void everyPermissionWordRoundTrips()
    {
        QStringList words;
        for (MiniAppPermission permission : MiniAppPermissions::allCases()) {
            words.append(MiniAppPermissions::rawValue(permission));
            QCOMPARE(MiniAppPermissions::fromRawValue(words.last()), permission);
        }
        // Fixes both the spelling in the file and the order of allCases. The added permissions in
        // the replacement sentence below come out in this same order.
        QCOMPARE(words,
                 (QStringList {"storage", "network", "clipboard_read", "clipboard_write",
                               "notifications", "llm"}));
        // Only the underscore spelling is read; a camel-case variant gives no permission.
        QCOMPARE(MiniAppPermissions::fromRawValue(QStringLiteral("clipboardRead")), std::nullopt);
    }

    void idLengthBounds()
    {
        // Builds a manifest that is valid apart from the id under test, so the id alone decides
        // the outcome.
        const auto decodes = [](const QString &id) {
            return MiniAppManifestValidator::decodeManifest(
                       QJsonDocument(QJsonObject {{"id", id}, {"name", "N"}, {"version", "1"}})
                           .toJson())
                .has_value();
        };
        QVERIFY(decodes(QStringLiteral("abc")));
        QVERIFY(decodes(QStringLiteral("a").repeated(128)));
        // The trimmed id may have 3 to 128 characters. At 129 it is still far below the 256
        // allowed for the id as written, so it is this rule that refuses it.
        QVERIFY(!decodes(QStringLiteral("a").repeated(129)));
        QVERIFY(decodes(QStringLiteral("app.brimlet.examples.notepad")));
    }

    // Every text field has a bound; the first field over it is named with its length and the
    // bound, however long the text (a name of a million characters is refused like one of 101).
    void textFieldBounds_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("failure");

        const auto text = [](qsizetype n) { return QJsonValue(QStringLiteral("a").repeated(n)); };
        // Builds the expected message; for name, 101 and 100 it gives "manifest.name is too long
        // (101 characters, limit 100)".
        const auto tooLong = [](const char *field, qsizetype n, qsizetype limit) {
            return QStringLiteral("manifest.%1 is too long (%2 characters, limit %3)")
                .arg(QLatin1String(field))
                .arg(n)
                .arg(limit);
        };
        QTest::newRow("name at the bound") << "name" << text(100) << QString();
        QTest::newRow("name past it") << "name" << text(101) << tooLong("name", 101, 100);
        QTest::newRow("name of a million")
            << "name" << text(1'000'000) << tooLong("name", 1'000'000, 100);
        // characters, not UTF-16 units: 100 faces are 200 units
        QTest::newRow("name of 100 faces")
            << "name" << QJsonValue(QStringLiteral("\U0001F600").repeated(100)) << QString();
        // 101 faces take 202 UTF-16 units, but the message must say 101.
        QTest::newRow("name of 101 faces")
            << "name" << QJsonValue(QStringLiteral("\U0001F600").repeated(101))
            << tooLong("name", 101, 100);
        QTest::newRow("summary at the bound") << "summary" << text(500) << QString();
        QTest::newRow("summary past it") << "summary" << text(501) << tooLong("summary", 501, 500);
        QTest::newRow("version past it") << "version" << text(65) << tooLong("version", 65, 64);
        QTest::newRow("entry past it") << "entry" << text(513) << tooLong("entry", 513, 512);
        QTest::newRow("icon past it") << "icon" << text(129) << tooLong("icon", 129, 128);
        QTest::newRow("minHostVersion past it")
            << "minHostVersion" << text(65) << tooLong("minHostVersion", 65, 64);
        // the id as written: spaces around a valid id count toward it
        const QString spaced = QStringLiteral(" ").repeated(120) + QStringLiteral("app.test.notes");
        // 120 spaces, the 14 characters of the id and 122 more spaces make exactly 256. One more
        // space in the next row gives 257, although the trimmed id stays the same valid one.
        QTest::newRow("spaced id at the bound")
            << "id" << QJsonValue(spaced + QStringLiteral(" ").repeated(122)) << QString();
        QTest::newRow("spaced id past it")
            << "id" << QJsonValue(spaced + QStringLiteral(" ").repeated(123))
            << tooLong("id", 257, 256);
        // Repeated words count one by one: the bound is on the length of the list, not on the
        // number of different permissions.
        QTest::newRow("32 permissions")
            << "permissions" << QJsonValue(QJsonArray::fromStringList(QStringList(32, "storage")))
            << QString();
        QTest::newRow("33 permissions")
            << "permissions" << QJsonValue(QJsonArray::fromStringList(QStringList(33, "storage")))
            << "manifest.permissions lists too many words (33, limit 32)";
    }
    void textFieldBounds()
    {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QFETCH(QString, failure);
        QJsonObject object {{"id", "app.test.notes"}, {"name", "Notes"}, {"version", "1.0"}};
        // Replaces the field if the valid object already has it and adds it otherwise, so each row
        // departs from a valid manifest in one field.
        object.insert(field, value);
        MiniAppError error = MiniAppManifestValidationError();
        const auto manifest
            = MiniAppManifestValidator::decodeManifest(QJsonDocument(object).toJson(), &error);
        if (failure.isEmpty()) {
            QVERIFY2(manifest, qPrintable(error.description()));
            return;
        }
        QVERIFY(!manifest);
        // The case is checked as well as the text, since other code can tell failures apart by it.
        QVERIFY(error.is(Case::TextTooLong) || error.is(Case::TooManyPermissions));
        QCOMPARE(error.description(), failure);
    }

    // A refused id or permission word of any length is repeated in the reason only in part.
    void refusedTextsAreRepeatedInPart()
    {
        // This id is also far over the 256 characters allowed, yet the reason given is its form:
        // the trimmed id is judged before the written length. The spaced id above reaches the
        // length check because its trimmed form is valid.
        const QString longId = QStringLiteral("A").repeated(200'000);
        MiniAppError error = MiniAppManifestValidationError();
        QVERIFY(!MiniAppManifestValidator::decodeManifest(
            QJsonDocument(QJsonObject {{"id", longId}, {"name", "N"}, {"version", "1"}}).toJson(),
            &error));
        // The first 128 characters, then an ellipsis to show that the text was cut.
        QCOMPARE(error.description(),
                 QStringLiteral("manifest.id is invalid: ") + QStringLiteral("A").repeated(128)
                     + QStringLiteral("…"));
        QCOMPARE(error.validation()->text(), longId); // the record of the failure keeps it whole
        // Holds a permissions list and nothing else, which is enough because unknown words are
        // reported before missing keys.
        QVERIFY(!MiniAppManifestValidator::decodeManifest(
            QJsonDocument(QJsonObject {{"permissions",
                                        QJsonArray {QStringLiteral("\U0001F600").repeated(300)}}})
                .toJson(),
            &error));
        // Cut at 128 characters, not units: 128 whole faces are 256 UTF-16 units, and no face is
        // halved.
        QCOMPARE(error.description(),
                 QStringLiteral("Unknown permission: ") + QStringLiteral("\U0001F600").repeated(128)
                     + QStringLiteral("…"));
    }

    // What a package says of itself cannot reorder the program's words around it, nor pose as
    // another name by reversing itself.
    void packageTextIsShownIsolated()
    {
        // Takes the value out of the optional unchecked, so each object passed here must be a
        // manifest that decodes.
        const auto decoded = [](const QJsonObject &object) {
            return *MiniAppManifestValidator::decodeManifest(QJsonDocument(object).toJson());
        };
        // U+202E makes the text after it run from right to left, so "dapeton" would be read as
        // "notepad". The mark is dropped and the letters stay in their stored order.
        QJsonObject object {{"id", "app.test.notes"}, {"name", "\u202Edapeton"}, {"version", "1"}};
        QCOMPARE(decoded(object).displaySummary(),
                 QStringLiteral("Adds \u2068dapeton\u2069 to your island."));
        // an isolate the name opens or closes itself is dropped too, so it cannot end ours early
        object.insert("name", "\u2069\u202Bx\u2066");
        QCOMPARE(decoded(object).displaySummary(),
                 QStringLiteral("Adds \u2068x\u2069 to your island."));
        // The direction marks go and the spaces around the text are trimmed, leaving the bare
        // word.
        object.insert("summary", " \u202Eevil \u202C\n");
        QCOMPARE(decoded(object).displaySummary(), QStringLiteral("evil"));
        // Nothing is left once the mark is dropped, so this counts as no summary and the sentence
        // made from the name returns.
        object.insert("summary", "\u202E");
        QCOMPARE(decoded(object).displaySummary(),
                 QStringLiteral("Adds \u2068x\u2069 to your island."));

        // clipping never splits a character
        QCOMPARE(MiniAppDisplayText::clipped(QStringLiteral("\U0001F600").repeated(3), 2),
                 QStringLiteral("\U0001F600").repeated(2) + QStringLiteral("…"));
        // A text exactly as long as the limit is given back whole, without an ellipsis.
        QCOMPARE(MiniAppDisplayText::clipped(QStringLiteral("abc"), 3), QStringLiteral("abc"));
    }

    // The line that says which installed app a package replaces and what changes.
    void replacementSentence_data()
    {
        QTest::addColumn<QJsonObject>("installed");
        QTest::addColumn<QJsonObject>("incoming");
        QTest::addColumn<QString>("sentence");

        // The installed app in every row; the incoming manifests are copies of it with some fields
        // changed.
        const QJsonObject notepad {{"id", "app.brimlet.examples.notepad"},
                                   {"name", "Notepad"},
                                   {"version", "1.0"},
                                   {"permissions", QJsonArray {"storage"}}};
        // The id differs only in the whitespace around it, while the name is quite another. The
        // sentence must name the installed Notepad, so the user sees what is being replaced and
        // not just what the newcomer calls itself.
        QJsonObject takeover = notepad;
        takeover.insert("id", " app.brimlet.examples.notepad\n");
        takeover.insert("name", "Totally New App");
        takeover.insert("version", "2.0");
        // Storage is already held, so only Network is reported as added.
        takeover.insert("permissions", QJsonArray {"network", "storage"});
        QTest::newRow("another app, a new permission")
            << notepad << takeover
            << "Replaces “Notepad” (1.0 → 2.0; adds Network), keeping its saved data.";
        // Storage listed twice against once is no change: permissions are compared by kind, not by
        // count.
        QJsonObject same = notepad;
        same.insert("permissions", QJsonArray {"storage", "storage"});
        QTest::newRow("same version, same permissions")
            << notepad << same << "Replaces “Notepad” (same version 1.0), keeping its saved data.";
        QJsonObject widened = notepad;
        widened.insert("version", "1.1");
        // Given as llm, clipboard_read, network, but the sentence says Network, Clipboard reading,
        // Language model: it follows the order of the permissions, not that of the file.
        widened.insert("permissions", QJsonArray {"llm", "clipboard_read", "network"});
        QTest::newRow("adds several, drops one")
            << notepad << widened
            << "Replaces “Notepad” (1.0 → 1.1; adds Network, Clipboard reading and Language "
               "model; drops Storage), keeping its saved data.";
    }
    void replacementSentence()
    {
        QFETCH(QJsonObject, installed);
        QFETCH(QJsonObject, incoming);
        QFETCH(QString, sentence);
        const auto decode = [](const QJsonObject &object) {
            return *MiniAppManifestValidator::decodeManifest(QJsonDocument(object).toJson());
        };
        const MiniAppReplacement replacement(decode(installed), decode(incoming));
        // The plain form leaves out the isolating marks, which keeps the expected sentences in the
        // rows readable.
        QCOMPARE(replacement.sentence(MiniAppReplacement::PackageText::Plain), sentence);
    }

    void replacementSentenceIsolatesThePackagesTexts()
    {
        // Filled in by hand instead of being decoded, so the sentence is tested on its own. The
        // incoming copy differs in its version alone, hence no words about permissions.
        MiniAppManifest installed;
        installed.id = QStringLiteral("app.test.notes");
        installed.name = QStringLiteral("\u202ENotes");
        installed.version = QStringLiteral("1.0");
        MiniAppManifest incoming = installed;
        incoming.version = QStringLiteral("\u202E2.0");
        const MiniAppReplacement replacement(installed, incoming);
        // Without an argument the sentence isolates each text taken from a package: the name and
        // both versions.
        QCOMPARE(replacement.sentence(),
                 QStringLiteral("Replaces “\u2068Notes\u2069” (\u20681.0\u2069 → \u20682.0\u2069), "
                                "keeping its saved data."));
        // The plain form adds no marks of its own, but it still drops the U+202E that the name and
        // the version brought along.
        QCOMPARE(replacement.sentence(MiniAppReplacement::PackageText::Plain),
                 QStringLiteral("Replaces “Notes” (1.0 → 2.0), keeping its saved data."));
    }

    void packageTooLargeTextHasPlainIntegers()
    {
        // One byte over the limit. Both numbers are written without digit grouping, so the text
        // does not vary with the locale.
        QCOMPARE(MiniAppManifestValidationError::packageTooLarge(5242881, 5242880).description(),
                 QStringLiteral("Package is too large (5242881 bytes, limit 5242880)"));
        QCOMPARE(MiniAppManifestValidationError::missingEntryFile(QStringLiteral("app/main.html"))
                     .description(),
                 QStringLiteral("Entry file missing: app/main.html"));
    }

    void iconNames_data()
    {
        QTest::addColumn<std::optional<QString>>("icon");
        QTest::addColumn<QString>("symbol");
        // The symbol used whenever a package gives no icon name or one that is not accepted.
        const QString fallback = QStringLiteral("square.grid.2x2");
        QTest::newRow("none") << std::optional<QString>() << fallback;
        // Whitespace around the name is cut off; whitespace within it, as in the next row, makes
        // the whole name unusable.
        QTest::newRow("trimmed") << std::optional<QString>(QStringLiteral("  music.note \n"))
                                 << QStringLiteral("music.note");
        QTest::newRow("inner space")
            << std::optional<QString>(QStringLiteral("music note")) << fallback;
        QTest::newRow("slash") << std::optional<QString>(QStringLiteral("../etc")) << fallback;
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  ")) << fallback;
        // Letters of any script are not tested, but Cyrillic ones pass here together with an
        // underscore and a digit, so the rule is not limited to ASCII as the one for ids is.
        QTest::newRow("other scripts")
            << std::optional<QString>(QStringLiteral("ноты_2")) << QStringLiteral("ноты_2");
        QTest::newRow("64 characters") << std::optional<QString>(QStringLiteral("a").repeated(64))
                                       << QStringLiteral("a").repeated(64);
        QTest::newRow("65 characters")
            << std::optional<QString>(QStringLiteral("a").repeated(65)) << fallback;
        // A letter with a combining mark is one character of the 64.
        const QString accented = QStringLiteral("e\u0301").repeated(64);
        // 128 UTF-16 units but 64 characters, so the name is accepted and comes back unchanged.
        QTest::newRow("64 accented") << std::optional<QString>(accented) << accented;
    }
    void iconNames()
    {
        QFETCH(std::optional<QString>, icon);
        QFETCH(QString, symbol);
        QCOMPARE(MiniAppIcon::systemName(icon), symbol);
    }

    void versionComparison_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("greater");
        // Pieces are compared as numbers: 10 is more than 9, though as text "1.10" would sort
        // before "1.9".
        QTest::newRow("1.10 > 1.9") << "1.10"
                                    << "1.9" << true;
        QTest::newRow("1.9 < 1.10") << "1.9"
                                    << "1.10" << false;
        QTest::newRow("1.0.0 == 1") << "1.0.0"
                                    << "1" << false;
        // The same pair as above with its sides swapped. Both give false, which together means
        // equal.
        QTest::newRow("1 == 1.0.0") << "1"
                                    << "1.0.0" << false;
        QTest::newRow("1.0.1 > 1") << "1.0.1"
                                   << "1" << true;
        QTest::newRow("suffix ignored") << "2.0-beta"
                                        << "2.0" << false;
        // v2 counts as 0, not 2, and so is not above 1.
        QTest::newRow("letters count 0") << "v2"
                                         << "1" << false;
        // The empty piece is skipped, which leaves 1.2 against 1.1. Were it read as 0, 1.0.2 would
        // be the lower one and the result false.
        QTest::newRow("empty pieces dropped") << "1..2"
                                              << "1.1" << true;
        // Twenty digits do not fit into a 64-bit integer; such a piece becomes 0 and cannot win
        // over every real version.
        QTest::newRow("overflow counts 0") << "99999999999999999999"
                                           << "1" << false;
        // U+0662 is the Arabic-Indic digit two. Read as 2 it would beat 1, so false shows that
        // only ASCII digits count.
        QTest::newRow("non-ASCII digits count 0") << QStringLiteral("\u0662") << "1" << false;
        QTest::newRow("empty") << ""
                               << "0" << false;
    }
    void versionComparison()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, greater);
        // False means lower or equal; a caller that needs to tell the two apart has to ask again
        // with the sides swapped.
        QCOMPARE(MiniAppVersion::isGreater(a, b), greater);
    }
};

QTEST_GUILESS_MAIN(TestMiniAppManifest)
#include "tst_miniappmanifest.moc"
