#pragma once

#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <memory>

// The user-defaults store: one flat JSON object in ~/.config/Brimlet/defaults.json read and
// written through QSettings (a JSON format keeps Booleans and one-element lists typed). Keys are
// the dotted names the program uses ("onboarding.completed.v1", "model", …).
//
// A defaults file that is not a JSON object is moved aside (never overwritten) and the program
// goes on with defaults. The file is owner-only (0600); a missing folder is created 0700.
class Defaults : public QObject
{
    Q_OBJECT

public:
    explicit Defaults(const QString &filePath, QObject *parent = nullptr);
    ~Defaults() override;

    // ~/.config/Brimlet/defaults.json (XDG_CONFIG_HOME is honoured).
    static QString defaultFilePath();
    // The program's store; tests install their own with setShared().
    static Defaults &shared();
    static void setShared(Defaults *defaults); // nullptr restores the standard store
    // At start: removes the temporary files that a write interrupted by a kill left beside
    // `filePath`. Returns how many went.
    static int removeInterruptedWrites(const QString &filePath);

    QString filePath() const;
    bool contains(const QString &key) const;
    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    bool boolValue(const QString &key, bool fallback = false) const;
    QString stringValue(const QString &key, const QString &fallback = {}) const;
    int intValue(const QString &key, int fallback = 0) const;
    double doubleValue(const QString &key, double fallback = 0) const;
    QStringList stringList(const QString &key) const;

    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);

    // Whether the last write reached the disk.
    bool lastWriteSucceeded() const;

Q_SIGNALS:
    void changed(const QString &key);

private:
    static QString standardFilePath();
    void flush();

    QString m_path;
    std::unique_ptr<QSettings> m_settings;
    bool m_lastWriteOk = true;
    bool m_reportedWriteFailure = false;
};
