#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class KeychainStore;
class UrlOpener;

// The Claude pane of the settings window: the API key (saved into the keyring by "Save key"), the
// model and the web-search switch. The model client reads all three at each request, so a change
// applies to the next question. The model and the switch are written as soon as they change.
class ClaudeSettingsPaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window makes the pane's model.")

    Q_PROPERTY(QString apiKey READ apiKey WRITE setApiKey NOTIFY apiKeyChanged)
    Q_PROPERTY(bool saved READ saved NOTIFY savedChanged)
    Q_PROPERTY(QString savedText READ savedText NOTIFY savedChanged)
    Q_PROPERTY(QStringList modelLabels READ modelLabels CONSTANT)
    Q_PROPERTY(int modelIndex READ modelIndex WRITE setModelIndex NOTIFY modelChanged)
    Q_PROPERTY(bool webSearch READ webSearch WRITE setWebSearch NOTIFY webSearchChanged)
    Q_PROPERTY(QString getKeyTooltip MEMBER m_getKeyTooltip CONSTANT)
    Q_PROPERTY(QString hint MEMBER m_hint CONSTANT)
    Q_PROPERTY(bool saveRefused READ saveRefused NOTIFY savedChanged)
    Q_PROPERTY(QString apiHeader MEMBER m_apiHeader CONSTANT)
    Q_PROPERTY(QString apiKeyTitle MEMBER m_apiKeyTitle CONSTANT)
    Q_PROPERTY(QString saveKeyButton MEMBER m_saveKeyButton CONSTANT)
    Q_PROPERTY(QString getKeyButton MEMBER m_getKeyButton CONSTANT)
    Q_PROPERTY(QString modelHeader MEMBER m_modelHeader CONSTANT)
    Q_PROPERTY(QString modelTitle MEMBER m_modelTitle CONSTANT)
    Q_PROPERTY(QString webSearchTitle MEMBER m_webSearchTitle CONSTANT)

public:
    static inline const QString SavedText = QStringLiteral("Saved");
    static inline const QString SavedToFileText
        = QStringLiteral("Saved to a private file (no keyring)");
    static inline const QString SavedForSessionText
        = QStringLiteral("Kept until Brimlet quits (no keyring or file)");
    static inline const QString RefusedText
        = QStringLiteral("Not saved: the key has a line break or another control character. "
                         "Paste it as one line.");
    static inline const QString GetKeyTooltip
        = QStringLiteral("Opens Claude Console — create a key, then paste it here");
    static inline const QString Hint
        = QStringLiteral("Open Get API key…, create a key, paste it here, then Save. "
                         "A Claude.ai subscription login does not work in Brimlet.");
    static const QUrl ApiKeysUrl;

    struct ModelChoice
    {
        QString label;
        QString id;
    };
    static const QList<ModelChoice> &modelChoices();

    // The key is read from and saved to `keys`; the page for a new key opens through `urls`.
    // Without them the field stays empty, a save is not answered and the page does not open.
    explicit ClaudeSettingsPaneModel(KeychainStore *keys, UrlOpener *urls,
                                     QObject *parent = nullptr);

    QString apiKey() const { return m_apiKey; }
    void setApiKey(const QString &key);
    // A save came back; savedText says where the key went, or why it was not saved.
    bool saved() const { return m_saved; }
    QString savedText() const { return m_savedText; }
    // The last save was refused (the key has a line break or another control character).
    bool saveRefused() const { return m_saveRefused; }
    QStringList modelLabels() const;
    // The stored model's place among the choices; -1 for a model id that is not one of them.
    int modelIndex() const;
    void setModelIndex(int index);
    QString model() const;
    bool webSearch() const;
    void setWebSearch(bool on);

    // The pane was shown: the field shows the stored key, or nothing.
    Q_INVOKABLE void reload();
    // "Save key": stores the field's text (the key store trims it; a blank text removes the key).
    Q_INVOKABLE void save();
    // "Get API key…": the console's API-keys page in the default browser.
    Q_INVOKABLE void openApiKeysPage();

Q_SIGNALS:
    void apiKeyChanged();
    void savedChanged();
    void modelChanged();
    void webSearchChanged();
    // A reload or a save reached the key store and came back.
    void keyStoreAnswered();

private:
    KeychainStore *m_keys = nullptr;
    UrlOpener *m_urls = nullptr;
    QString m_apiKey;
    bool m_saved = false;
    bool m_saveRefused = false;
    QString m_savedText;
    quint64 m_reloadRun = 0;
    const QString m_getKeyTooltip = GetKeyTooltip;
    const QString m_hint = Hint;
    const QString m_apiHeader = QStringLiteral("API");
    const QString m_apiKeyTitle = QStringLiteral("API key");
    const QString m_saveKeyButton = QStringLiteral("Save key");
    const QString m_getKeyButton = QStringLiteral("Get API key…");
    const QString m_modelHeader = QStringLiteral("Model");
    const QString m_modelTitle = QStringLiteral("Model");
    const QString m_webSearchTitle = QStringLiteral("Web search and source links");
};
