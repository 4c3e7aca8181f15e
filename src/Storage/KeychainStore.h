#pragma once

#include "LLM/ApiKeySource.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

class SecretStore;

// The user's secrets (in practice the model API key, account "anthropic") in the desktop's
// keyring under the service "Brimlet.secrets". A key found only under the old service
// "Quorvel.secrets" is moved to the current one when first read. When no keyring takes a write,
// the key goes to an owner-only file (".<account>.key", mode 0600 in a 0700 folder) in the
// application's data folder; the settings say so (SaveOutcome::PrivateFile, isInPrivateFile()).
// What was read or written is cached for the rest of the run. Keys are trimmed wherever they
// come from; a key with a line break or another control character inside is never saved
// (SaveOutcome::Refused) and is ignored wherever it is read. A key file readable by others is
// made owner-only when read. Main thread.
class KeychainStore : public QObject, public ApiKeySource
{
    Q_OBJECT

public:
    static inline const QString Service = QStringLiteral("Brimlet.secrets");
    static inline const QString LegacyService = QStringLiteral("Quorvel.secrets");
    static inline const QString AnthropicAccount = QStringLiteral("anthropic");

    enum class SaveOutcome {
        Keyring, // stored in the keyring
        PrivateFile, // no keyring took it: stored in the owner-only file
        MemoryOnly, // neither worked: the key lasts until the program ends
        Removed, // an empty text removed the key
        Refused, // a line break or control character inside the key: nothing was changed
    };
    Q_ENUM(SaveOutcome)

    // `secrets` must outlive the store; fallback files go to `folder`.
    KeychainStore(SecretStore *secrets, const QString &folder, QObject *parent = nullptr);

    // The program's store: the desktop keyring, files in the application's data folder.
    // Tests install their own.
    static KeychainStore &shared();
    static void setShared(KeychainStore *store); // nullptr restores the program's store

    // Cache, current keyring item, old keyring item (moved over), fallback file; first wins.
    QCoro::Task<std::optional<QString>> get(QString account);
    // A text that is blank after trimming removes the secret everywhere.
    QCoro::Task<SaveOutcome> set(QString value, QString account);

    QString fallbackFilePath(const QString &account) const;
    // The secret of the account lives in the owner-only file rather than in the keyring.
    bool isInPrivateFile(const QString &account) const;

    // ApiKeySource: the "anthropic" key.
    QCoro::Task<std::optional<QString>> apiKey() override;

Q_SIGNALS:
    void changed(const QString &account);

private:
    struct KeyringRead
    {
        std::optional<QString> secret;
        bool unavailable = false;
    };
    QCoro::Task<KeyringRead> readKeyring(QString service, QString account);
    std::optional<QString> readFile(const QString &account) const;
    bool writeFile(const QString &account, const QString &secret) const;
    void deleteFile(const QString &account) const;

    SecretStore *m_secrets;
    QString m_folder;
    QHash<QString, QString> m_cache;
    quint64 m_saveGeneration = 0;
};
