/*
 * Keeps one secret per account and looks for it in the cache, then in the keyring under the
 * current and the old service name, then in a per-account file. A save fills the cache before it
 * awaits the keyring and turns to the file only when the keyring write fails. Text read from the
 * keyring and from the file passes the same check, so both sources accept the same values. The
 * keyring calls suspend, so after each one the members are touched only once a QPointer has shown
 * that the store still exists.
 */
#include "KeychainStore.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Secrets/KeychainSecretStore.h"
#include "Platform/Text/UnicodeText.h"
#include "Storage/AppPaths.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringDecoder>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcKeychain, "app.brimlet.Keychain")

namespace {

constexpr qint64 MaxSecretFileBytes = 64 * 1024;

// Not owned: only the pointer is kept, so whoever installs a store must put back nullptr before
// destroying it.
KeychainStore *g_sharedOverride = nullptr;

// The secret as text: valid UTF-8, trimmed, not empty, and safe to send (no line break or other
// control character inside: one stored by an older version or written into the file by hand is
// ignored rather than sent as extra header lines).
std::optional<QString> secretText(const QByteArray &bytes, const char *source)
{
    // Stateless makes an incomplete sequence at the end of the bytes an error instead of something
    // held back for a next chunk.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = UnicodeText::trimmed(utf8.decode(bytes));
    // The conversion sets the error flag, so it can be asked only after the text has been built.
    if (utf8.hasError()) {
        qCWarning(lcKeychain) << "ignoring the secret in" << source << "- it is not UTF-8 text";
        return std::nullopt;
    }
    // A blank secret counts as absent and is not logged; the lookup simply goes on to its next
    // source.
    if (text.isEmpty())
        return std::nullopt;
    if (!ApiKeySource::isSafeKey(text)) {
        qCWarning(lcKeychain) << "ignoring the secret in" << source
                              << "- it holds a line break or another control character";
        return std::nullopt;
    }
    return text;
}

// A key file that others can read (made by hand, or copied with a loose mode) is made owner-only.
void tightenKeyFile(const QString &path)
{
    struct stat info = {};
    const QByteArray native = QFile::encodeName(path);
    // lstat() looks at a symbolic link itself, which is no regular file, so a link is left alone,
    // as is a missing file. 077 masks the group and other bits: 0644 leaves 044 and goes on to
    // chmod(), 0600 leaves 0 and returns.
    if (::lstat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode)
        || (info.st_mode & 077) == 0)
        return;
    if (::chmod(native.constData(), S_IRUSR | S_IWUSR) == 0)
        qCWarning(lcKeychain) << "the key file" << path
                              << "was readable by others; it is now owner-only";
    else
        qCWarning(lcKeychain) << "the key file" << path
                              << "is readable by others and cannot be tightened";
}

// Account names become part of a file name.
bool isPlainAccount(const QString &account)
{
    // With a slash the name would point into another folder. An account refused here has no file,
    // but the cache and the keyring still serve it.
    return !account.isEmpty() && !account.contains(QLatin1Char('/'))
        && account != QLatin1String(".") && account != QLatin1String("..");
}

} // namespace

KeychainStore::KeychainStore(SecretStore *secrets, const QString &folder, QObject *parent)
    : QObject(parent)
    , m_secrets(secrets)
    , m_folder(folder)
{
}

KeychainStore &KeychainStore::shared()
{
    if (g_sharedOverride)
        return *g_sharedOverride;
    // Built on the first call made without an override. The keyring comes first because the store
    // holds a pointer to it, and statics are destroyed in reverse order.
    static KeychainSecretStore keyring;
    static KeychainStore store(&keyring, AppPaths::applicationSupportDirectory());
    return store;
}

void KeychainStore::setShared(KeychainStore *store)
{
    g_sharedOverride = store;
}

// Does not check the account, so the methods that touch the disk call isPlainAccount() first.
// Folder "/data" and account "anthropic" give "/data/.anthropic.key".
QString KeychainStore::fallbackFilePath(const QString &account) const
{
    return m_folder + QStringLiteral("/.") + account + QStringLiteral(".key");
}

bool KeychainStore::isInPrivateFile(const QString &account) const
{
    return isPlainAccount(account) && QFile::exists(fallbackFilePath(account));
}

QCoro::Task<std::optional<QString>> KeychainStore::apiKey()
{
    return get(AnthropicAccount);
}

// Takes its strings by value: the coroutine frame then owns copies that last through the await,
// where a reference could dangle.
QCoro::Task<KeychainStore::KeyringRead> KeychainStore::readKeyring(QString service, QString account)
{
    const SecretStore::Result result = co_await m_secrets->read(service, account);
    KeyringRead read;
    // Kept apart from a missing secret: a keyring that answers without usable text leaves both
    // fields at their defaults, and get() then tries the old service.
    read.unavailable = result.status == SecretStore::Status::Unavailable;
    if (result.ok())
        read.secret = secretText(result.secret, "the keyring");
    co_return read;
}

QCoro::Task<std::optional<QString>> KeychainStore::get(QString account)
{
    // Only secrets that were found are cached, so an account without one is looked up afresh on
    // every call.
    if (const auto it = m_cache.constFind(account); it != m_cache.constEnd()) {
        QString cached = *it;
        co_return cached;
    }
    QPointer<KeychainStore> self(this);

    KeyringRead current = co_await readKeyring(Service, account);
    // The store may have been destroyed while the keyring was answering, and m_cache with it.
    if (!self)
        co_return std::nullopt;
    if (current.secret) {
        m_cache.insert(account, *current.secret);
        co_return current.secret;
    }
    // A keyring that did not answer is not asked a second time for the old item.
    if (!current.unavailable) {
        KeyringRead legacy = co_await readKeyring(LegacyService, account);
        if (!self)
            co_return std::nullopt;
        if (legacy.secret) {
            qCInfo(lcKeychain) << "moving the" << account << "secret to" << Service;
            // set() caches the key, writes it under the current service, or to the file if the
            // keyring refuses, and announces the change. What is returned comes from a local, so
            // nothing here depends on the store after this await.
            co_await set(*legacy.secret, account);
            co_return legacy.secret;
        }
    }
    // Also reached when the keyring is unavailable or holds only text that secretText() rejected.
    std::optional<QString> fromFile = readFile(account);
    if (fromFile)
        m_cache.insert(account, *fromFile);
    co_return fromFile;
}

QCoro::Task<KeychainStore::SaveOutcome> KeychainStore::set(QString value, QString account)
{
    const QString secret = UnicodeText::trimmed(value);
    // Checked before anything is touched, so a refused value leaves the earlier key in place.
    if (!ApiKeySource::isSafeKey(secret)) {
        qCWarning(lcKeychain) << "not saving the" << account
                              << "secret: it holds a line break or another control character";
        co_return SaveOutcome::Refused;
    }
    QPointer<KeychainStore> self(this);
    // Numbers this save so that it can tell after its await whether a newer one has begun. If save
    // A takes 1 and save B takes 2 while A waits, A resumes with 1 != 2 and leaves the file and
    // the changed() signal to B.
    const quint64 generation = ++m_saveGeneration;
    if (secret.isEmpty()) {
        // Cache and file are cleared before the first suspension, while the store is certain to
        // exist.
        m_cache.remove(account);
        deleteFile(account);
        // The old service's item goes too, or the next read would bring the key back.
        const SecretStore::Result removed = co_await m_secrets->remove(Service, account);
        if (self && removed.status != SecretStore::Status::Unavailable)
            co_await m_secrets->remove(LegacyService, account);
        if (self)
            Q_EMIT changed(account);
        co_return SaveOutcome::Removed;
    }

    // Cached before the write, so a get() during the await already sees the new key, and the key
    // still serves this run if neither keyring nor file takes it.
    m_cache.insert(account, secret);
    const SecretStore::Result written
        = co_await m_secrets->write(Service, account, secret.toUtf8());
    if (!self)
        co_return SaveOutcome::MemoryOnly;
    // A later save has taken over; its own steps decide where the key ends up.
    if (generation != m_saveGeneration)
        co_return written.ok() ? SaveOutcome::Keyring : SaveOutcome::MemoryOnly;

    SaveOutcome outcome = SaveOutcome::Keyring;
    if (written.ok()) {
        // A file left behind would keep an older key on disk and make isInPrivateFile() go on
        // answering true.
        deleteFile(account);
    } else {
        qCWarning(lcKeychain) << "the keyring did not take the" << account
                              << "secret:" << written.error << "- using a private file";
        outcome = writeFile(account, secret) ? SaveOutcome::PrivateFile : SaveOutcome::MemoryOnly;
    }
    Q_EMIT changed(account);
    co_return outcome;
}

std::optional<QString> KeychainStore::readFile(const QString &account) const
{
    if (!isPlainAccount(account))
        return std::nullopt;
    tightenKeyFile(fallbackFilePath(account));
    const AtomicFile::ReadResult read
        = AtomicFile::read(fallbackFilePath(account), MaxSecretFileBytes);
    // Only Unreadable is logged; every other status than Ok ends quietly as "no secret".
    if (read.status == AtomicFile::ReadStatus::Unreadable)
        qCWarning(lcKeychain).noquote()
            << "ignoring the key file" << fallbackFilePath(account) << "-" << read.error;
    if (read.status != AtomicFile::ReadStatus::Ok)
        return std::nullopt;
    return secretText(read.bytes, "the key file");
}

bool KeychainStore::writeFile(const QString &account, const QString &secret) const
{
    // False here makes set() report MemoryOnly, the same as for a failed write.
    if (!isPlainAccount(account))
        return false;
    const AtomicFile::WriteResult result = AtomicFile::write(
        fallbackFilePath(account), secret.toUtf8(), AtomicFile::Privacy::Private);
    if (!result)
        qCWarning(lcKeychain) << "could not write the private key file:" << result.error;
    return result.ok;
}

void KeychainStore::deleteFile(const QString &account) const
{
    if (isPlainAccount(account))
        QFile::remove(fallbackFilePath(account));
}
