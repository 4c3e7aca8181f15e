#include "Agent/Views/TaskRowsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Rows named by their ids; a trailing "*" gives the row another title.
QVariantList rowsOf(const QString &ids)
{
    QVariantList rows;
    for (QString id : ids.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool changed = id.endsWith(QLatin1Char('*'));
        id.remove(QLatin1Char('*'));
        rows.append(QVariantMap {{QStringLiteral("id"), id},
                                 {QStringLiteral("title"), changed ? id + u" again"_qs : id}});
    }
    return rows;
}

} // namespace

class TestTaskRowsModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A new list reaches the views as the few changes it makes: rows kept stay (their delegates
    // are not made again), and the model ends with exactly the new rows.
    void changesAreTold_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("changed");
        QTest::newRow("nothing") << "a b c" << "a b c" << 0 << 0 << 0 << 0;
        QTest::newRow("one changed") << "a b c" << "a b* c" << 0 << 0 << 0 << 1;
        QTest::newRow("one gone") << "a b c" << "a c" << 1 << 0 << 0 << 0;
        QTest::newRow("one new") << "a b c" << "a x b c" << 0 << 1 << 0 << 0;
        QTest::newRow("moved up") << "a b c d" << "d a b c" << 0 << 0 << 1 << 0;
        QTest::newRow("moved down") << "a b c d" << "b c d a" << 0 << 0 << 3 << 0;
        QTest::newRow("from empty") << "" << "a b" << 0 << 2 << 0 << 0;
        QTest::newRow("to empty") << "a b" << "" << 2 << 0 << 0 << 0;
        QTest::newRow("all at once") << "a b c d e" << "e* x c a" << 2 << 1 << 2 << 1;
    }
    void changesAreTold()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, removed);
        QFETCH(int, inserted);
        QFETCH(int, moved);
        QFETCH(int, changed);
        TaskRowsModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rowsOf(before));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        model.setRows(rowsOf(after));
        QCOMPARE(model.rows(), rowsOf(after));
        QCOMPARE(model.rowCount(), rowsOf(after).size());
        for (int k = 0; k < model.rowCount(); ++k)
            QCOMPARE(model.data(model.index(k), TaskRowsModel::TaskRole), rowsOf(after).at(k));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(removes.size(), removed);
        QCOMPARE(inserts.size(), inserted);
        QVERIFY(moves.size() <= moved);
        QCOMPARE(changes.size(), changed);
    }
};

QTEST_GUILESS_MAIN(TestTaskRowsModel)
#include "tst_taskrowsmodel.moc"
