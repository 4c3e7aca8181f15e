#include "Agent/Views/TaskRowsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Rows named by their ids; a trailing "*" gives the row another title.
QList<TaskRowsModel::Row> rowsOf(const QString &ids)
{
    QList<TaskRowsModel::Row> rows;
    for (QString id : ids.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool changed = id.endsWith(QLatin1Char('*'));
        id.remove(QLatin1Char('*'));
        TaskRowsModel::Row row;
        row.id = id;
        row.title = changed ? id + u" again"_qs : id;
        rows.append(row);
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
        QTest::newRow("nothing") << "a b c"
                                 << "a b c" << 0 << 0 << 0 << 0;
        QTest::newRow("one changed") << "a b c"
                                     << "a b* c" << 0 << 0 << 0 << 1;
        QTest::newRow("one gone") << "a b c"
                                  << "a c" << 1 << 0 << 0 << 0;
        QTest::newRow("one new") << "a b c"
                                 << "a x b c" << 0 << 1 << 0 << 0;
        QTest::newRow("moved up") << "a b c d"
                                  << "d a b c" << 0 << 0 << 1 << 0;
        QTest::newRow("moved down") << "a b c d"
                                    << "b c d a" << 0 << 0 << 3 << 0;
        QTest::newRow("from empty") << ""
                                    << "a b" << 0 << 2 << 0 << 0;
        QTest::newRow("to empty") << "a b"
                                  << "" << 2 << 0 << 0 << 0;
        QTest::newRow("all at once") << "a b c d e"
                                     << "e* x c a" << 2 << 1 << 2 << 1;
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
            QCOMPARE(model.data(model.index(k), TaskRowsModel::TitleRole).toString(),
                     rowsOf(after).at(k).title);
        // rows told, a run of neighbours in one signal
        auto rowsTold = [](const QSignalSpy &spy) {
            int rows = 0;
            for (const QList<QVariant> &signal : spy)
                rows += signal.at(2).toInt() - signal.at(1).toInt() + 1;
            return rows;
        };
        QCOMPARE(resets.size(), 0);
        QCOMPARE(rowsTold(removes), removed);
        QCOMPARE(rowsTold(inserts), inserted);
        QVERIFY(moves.size() <= moved);
        QCOMPARE(changes.size(), changed);
    }

    // In a long list, a row dragged from the top to the end is one move, not one per row it
    // passed; a new list sharing little with the old one (another project's rows) is all rows gone
    // and all new ones come, told as replaced so a view shows it from the start, and never a reset
    // (a view would make its rows anew).
    void longListsAreToldCheaply_data()
    {
        QTest::addColumn<int>("keepEvery"); // 0: the first row moves to the end
        QTest::addColumn<int>("goneApart"); // rows gone, none next to another
        QTest::addColumn<int>("newApart"); // rows new, none next to another
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("removes");
        QTest::addColumn<int>("inserts");
        QTest::newRow("first to last") << 0 << 0 << 0 << 1 << 0 << 0;
        QTest::newRow("every third kept") << 3 << 0 << 0 << 0 << 1 << 1;
        // up to MostChangesTold changes are told one by one, past it the list is replaced
        QTest::newRow("64 gone apart") << 1 << 64 << 0 << 0 << 64 << 0;
        QTest::newRow("65 gone apart") << 1 << 65 << 0 << 0 << 1 << 1;
        QTest::newRow("64 new apart") << 1 << 0 << 64 << 0 << 0 << 64;
        QTest::newRow("32 gone, 33 new apart") << 1 << 32 << 33 << 0 << 1 << 1;
    }
    void longListsAreToldCheaply()
    {
        QFETCH(int, keepEvery);
        QFETCH(int, goneApart);
        QFETCH(int, newApart);
        QFETCH(int, moves);
        QFETCH(int, removes);
        QFETCH(int, inserts);
        QStringList ids;
        for (int k = 0; k < 3000; ++k)
            ids.append(QString::number(k));
        QStringList after = ids;
        if (keepEvery == 0) {
            after.move(0, after.size() - 1);
        } else {
            after.clear();
            for (int k = 0; k < ids.size(); k += keepEvery)
                after.append(ids.at(k));
        }
        for (int k = 0; k < goneApart; ++k)
            after.removeOne(QString::number(1 + 3 * k));
        for (int k = 0; k < newApart; ++k)
            after.insert(1 + 2 * k, u"new"_qs + QString::number(k));
        TaskRowsModel model;
        model.setRows(rowsOf(ids.join(u' ')));
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
        QSignalSpy moveSpy(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy removeSpy(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy insertSpy(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy countSpy(&model, &KeyedListModel::countChanged);
        QSignalSpy replacedSpy(&model, &KeyedListModel::rowsReplaced);
        QSignalSpy clearedSpy(&model, &KeyedListModel::rowsCleared);
        // a view told that the rows are cleared finds none left, the new ones not yet come
        connect(&model, &KeyedListModel::rowsCleared, this,
                [&model] { QCOMPARE(model.rowCount(), 0); });
        model.setRows(rowsOf(after.join(u' ')));
        QCOMPARE(model.rows(), rowsOf(after.join(u' ')));
        QCOMPARE(moveSpy.size(), moves);
        QCOMPARE(resetSpy.size(), 0);
        QCOMPARE(removeSpy.size(), removes);
        QCOMPARE(insertSpy.size(), inserts);
        QCOMPARE(countSpy.size(), after.size() == ids.size() ? 0 : 1);
        QCOMPARE(replacedSpy.size(), removes + inserts == 2 && moves == 0 ? 1 : 0);
        QCOMPARE(clearedSpy.size(), replacedSpy.size());
    }
};

QTEST_GUILESS_MAIN(TestTaskRowsModel)
#include "tst_taskrowsmodel.moc"
