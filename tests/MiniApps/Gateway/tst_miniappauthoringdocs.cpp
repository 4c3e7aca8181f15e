/*
 * Checks how the authoring documents are joined into one Markdown text, both for the default set
 * and for paths a caller gives. The path cases write small files to a temporary folder and compare
 * the whole result, including the fallback when none of them can be read.
 */
#include "MiniApps/Gateway/MiniAppAuthoringDocs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives an empty path if the file can't be opened or is written short. The file is closed on
// return, so its bytes are on disk before a test reads them.
QString writeDoc(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

class TestMiniAppAuthoringDocs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theBuiltInDocumentsAreHandedOutTogether()
    {
        const QString markdown = MiniAppAuthoringDocs::markdown();
        QVERIFY(markdown.startsWith(QStringLiteral("# Brimlet Mini-App Spec\n")));
        const qsizetype design
            = markdown.indexOf(QStringLiteral("\n\n---\n\n# Brimlet Mini-App Design System"));
        // Above zero rules out both a missing separator (-1) and one with no document before it
        // (0).
        QVERIFY(design > 0);
        // what the documents must tell an author
        for (const char *needed : {"manifest.json", "\"permissions\"", "clipboard_read",
                                   "window.Ravlo", "Ravlo.setActivity", "/v1/install/propose",
                                   "5,242,880", "--vy-accent", "vy-button--primary"})
            QVERIFY2(markdown.contains(QLatin1String(needed)), needed);
    }

    void joinsReadableDocumentsOncePerPath()
    {
        QTemporaryDir dir;
        const QString first = writeDoc(dir, QStringLiteral("a.md"), "# A");
        const QString second = writeDoc(dir, QStringLiteral("b.md"), "# B");
        const QString copy = writeDoc(dir, QStringLiteral("copy-of-a.md"), "# A");
        // The bytes 0xff and 0xfe never occur in UTF-8, so this file opens but does not decode.
        const QString notText = writeDoc(dir, QStringLiteral("binary.md"), "\xff\xfe\x00");
        const QString missing = dir.filePath(QStringLiteral("missing.md"));

        QCOMPARE(MiniAppAuthoringDocs::markdown({first}), QStringLiteral("# A"));
        // Six paths give three sections: the missing and undecodable ones are skipped and the
        // repeated `first` is dropped, while `copy` stays because only paths are compared, not
        // contents.
        QCOMPARE(MiniAppAuthoringDocs::markdown({missing, first, notText, first, second, copy}),
                 QStringLiteral("# A\n\n---\n\n# B\n\n---\n\n# A"));
        // The fallback is a short text of its own, not the default set: it has three newlines,
        // while the separator in the default set alone has four.
        QCOMPARE(MiniAppAuthoringDocs::markdown({missing, notText}),
                 MiniAppAuthoringDocs::builtInText());
        QCOMPARE(MiniAppAuthoringDocs::builtInText().count(QLatin1Char('\n')), 3);
    }
};

QTEST_GUILESS_MAIN(TestMiniAppAuthoringDocs)
#include "tst_miniappauthoringdocs.moc"
