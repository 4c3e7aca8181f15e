#include "Speech/SpeechCapture.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QtTest>

namespace {

struct Reader
{
    QList<SpeechUpdate> updates;
    bool done = false;
};

// Reads a capture as voice input does, leaving after the final update when `leaveAtFinal`, then
// keeps the capture while it waits for something else, as a reader that stops the engine does.
QCoro::Task<> read(SpeechCapture capture, bool leaveAtFinal, QObject *later,
                   std::shared_ptr<Reader> out)
{
    QCORO_FOREACH(const SpeechUpdate &update, capture.updates())
    {
        out->updates.append(update);
        if (leaveAtFinal && update.isFinal)
            break;
    }
    co_await qCoro(later, &QObject::objectNameChanged);
    out->done = true;
}

} // namespace

class TestSpeechCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changesInOneTurnWakeTheReaderOnce_data()
    {
        QTest::addColumn<bool>("leaveAtFinal");
        QTest::newRow("reads to the end") << false;
        QTest::newRow("leaves at the final update") << true;
    }

    // A final update and the end arrive together; the reader goes on to other work while the
    // channel lives on. The second change must not wake a reader that no longer waits.
    void changesInOneTurnWakeTheReaderOnce()
    {
        QFETCH(bool, leaveAtFinal);
        auto channel = std::make_shared<SpeechChannel>();
        QObject later;
        auto out = std::make_shared<Reader>();
        read(SpeechCapture(channel), leaveAtFinal, &later, out);

        channel->push({QStringLiteral("go"), false});
        QTRY_COMPARE(out->updates.size(), 1);
        channel->push({QStringLiteral("go forward"), true});
        channel->finish();
        QTRY_COMPARE(out->updates.size(), 2);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        QVERIFY(!out->done);
        later.setObjectName(QStringLiteral("stopped"));
        QTRY_VERIFY(out->done);
        QCOMPARE(out->updates.last(), (SpeechUpdate {QStringLiteral("go forward"), true}));
    }
};

QTEST_MAIN(TestSpeechCapture)
#include "tst_speechcapture.moc"
