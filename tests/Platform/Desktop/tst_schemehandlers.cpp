/*
 * Checks whether SchemeHandlers::isRegistered finds an application for the geo scheme in the
 * desktop's association files. Before each row, init points the four XDG variables into a
 * temporary folder and empties it; the test then writes at most one file there and asks. Each row
 * therefore stands for a desktop with exactly that file, or with none.
 */
#include "Platform/Desktop/SchemeHandlers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Whether the desktop has an application for a link scheme, read from the application folders'
// mimeinfo.cache and the mimeapps.list files, as xdg-open finds it.
class TestSchemeHandlers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Takes a path relative to the temporary folder and makes the folders on the way, since
    // opening a file for writing does not create them.
    void write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(relative);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private Q_SLOTS:
    void init()
    {
        // nothing of this machine's own desktop counts
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir.filePath(QStringLiteral("system"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_dir.filePath(QStringLiteral("xdg"))));
        // init also runs before each data row, so a file written for one row cannot answer for the
        // next. The folder itself goes too and has to be made again under the same path.
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.path()));
    }

    void registered_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("registered");
        QTest::newRow("nothing") << QString() << QByteArray() << false;
        QTest::newRow("an installed maps application")
            << QStringLiteral("system/applications/mimeinfo.cache")
            << QByteArray("[MIME Cache]\ntext/plain=editor.desktop;\n"
                          "x-scheme-handler/geo=org.gnome.Maps.desktop;\n")
            << true;
        QTest::newRow("one of the user's own")
            << QStringLiteral("home/applications/mimeinfo.cache")
            << QByteArray("[MIME Cache]\nx-scheme-handler/geo=maps.desktop;\n") << true;
        // The default is written without a closing semicolon, unlike the lists in the other
        // groups, and has to count as well.
        QTest::newRow("the user's choice")
            << QStringLiteral("config/mimeapps.list")
            << QByteArray("[Default Applications]\nx-scheme-handler/geo=maps.desktop\n") << true;
        QTest::newRow("an added association")
            << QStringLiteral("config/mimeapps.list")
            << QByteArray("[Added Associations]\nx-scheme-handler/geo=maps.desktop;\n") << true;
        // The same key and value as in the row above; only the group differs, so the key must not
        // be accepted without looking at its group.
        QTest::newRow("removed, not added")
            << QStringLiteral("config/mimeapps.list")
            << QByteArray("[Removed Associations]\nx-scheme-handler/geo=maps.desktop;\n") << false;
        // The key is present but names no application, which counts as not registered.
        QTest::newRow("an empty entry")
            << QStringLiteral("system/applications/mimeinfo.cache")
            << QByteArray("[MIME Cache]\nx-scheme-handler/geo=\n") << false;
        // "geopos" begins with "geo", so a comparison of the beginning alone would wrongly find a
        // handler.
        QTest::newRow("another scheme")
            << QStringLiteral("system/applications/mimeinfo.cache")
            << QByteArray("[MIME Cache]\nx-scheme-handler/geopos=maps.desktop;\n") << false;
    }

    void registered()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(bool, registered);
        // An empty name stands for the row without any file.
        if (!file.isEmpty())
            write(file, content);
        QCOMPARE(SchemeHandlers::isRegistered(QStringLiteral("geo")), registered);
    }
};

QTEST_GUILESS_MAIN(TestSchemeHandlers)
#include "tst_schemehandlers.moc"
