#include "Storage/HistoryFileLayout.h"
#include "Storage/HistoryFileReader.h"
#include "Storage/HistoryFileWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

HistoryEntry entry(const QString &question)
{
    return HistoryEntry::make(question, QStringLiteral("Answer to ") + question, {}, std::nullopt,
                              QUuid::createUuid());
}

QByteArray bytesOf(const QString &path)
{
    return AtomicFile::read(path).bytes;
}

} // namespace

class TestHistoryFileLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What the file holds for an entry it knows is copied as it stands, never encoded again:
    // here the entry under a key has changed in memory (which the store never does), and the
    // file's bytes for it show through. Entries it does not know are encoded.
    void copiesTheEntriesItKnowsFromTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.json"));
        const HistoryEntry first = entry(QStringLiteral("first"));
        const HistoryEntry second = entry(QStringLiteral("second"));
        const HistoryEntry third = entry(QStringLiteral("third"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(HistoryFileWriter::write({first, second}));
        file.close();
        const auto identity = HistoryFileLayout::identityOf(path);
        QVERIFY(identity);
        QTest::qSleep(60); // settled, as a file from an earlier run is

        QList<HistoryFileWriter::Span> spans;
        QVERIFY(HistoryFileReader::read(bytesOf(path), QDateTime::currentDateTimeUtc(), &spans));
        HistoryFileLayout layout;
        layout.rememberRead(path, identity, bytesOf(path).size(), {1, 2}, spans);
        QCOMPARE(layout.spansOf({1, 2}), spans);

        HistoryEntry changed = second;
        changed.answer = QStringLiteral("not in the file");
        QVERIFY(layout.write(path, {first, changed, third}, {1, 2, 3}));
        QCOMPARE(bytesOf(path), HistoryFileWriter::write({first, second, third}));

        // and where each lies in the file written, for the next write
        const QByteArray written = bytesOf(path);
        const QList<HistoryFileWriter::Span> now = layout.spansOf({1, 3});
        QCOMPARE(written.sliced(now.at(0).offset, now.at(0).length),
                 HistoryFileWriter::write({first}).chopped(1).sliced(1));
        QCOMPARE(written.sliced(now.at(1).offset, now.at(1).length),
                 HistoryFileWriter::write({third}).chopped(1).sliced(1));
        QVERIFY(layout.write(path, {changed, third}, {2, 3}));
        QCOMPARE(bytesOf(path), HistoryFileWriter::write({second, third}));

        // a file it has not seen is never copied from
        layout.forget();
        QVERIFY(layout.write(path, {changed, third}, {2, 3}));
        QCOMPARE(bytesOf(path), HistoryFileWriter::write({changed, third}));
    }
};

QTEST_GUILESS_MAIN(TestHistoryFileLayout)
#include "tst_historyfilelayout.moc"
