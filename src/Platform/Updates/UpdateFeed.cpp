/*
 * Turns a signed update feed into a release for one architecture, or into the error that stopped
 * it. The outer JSON holds two base64 strings, the release document and its signature. The
 * signature is checked over the decoded bytes exactly as they came, and only then is the document
 * itself parsed as JSON and its version and package fields checked. The libcrypto functions needed
 * are resolved once, at the first check, and shared by later ones.
 */
#include "UpdateFeed.h"

#include "Platform/Files/JsonCoding.h"
#include "SemanticVersion.h"

#include <QJsonArray>
#include <QLibrary>
#include <QSysInfo>

#include <mutex>
#include <openssl/evp.h>

namespace {

constexpr int Ed25519KeyBytes = 32;
constexpr int Sha256Bytes = 32;

// Public half of the release signing key.
constexpr unsigned char ReleasePublicKey[Ed25519KeyBytes] = {
    0x96, 0x98, 0x1e, 0xa6, 0x86, 0xa7, 0xb7, 0xd4, 0xe5, 0x5c, 0x58, 0xd1, 0xbc, 0x14, 0xb1, 0xc1,
    0x3f, 0x23, 0x24, 0x53, 0x88, 0x69, 0xc7, 0xd2, 0x5b, 0x50, 0x2f, 0x51, 0x3a, 0x8d, 0xf3, 0x34,
};

// A missing key gives a value that is not a string and so ends up as nullopt too. Decoding stops
// at an invalid character, where Qt's default would skip it and return other bytes.
std::optional<QByteArray> strictBase64(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// The few functions of libcrypto that check a signature. The library is opened at the first
// check, not linked: the feed is read seldom and never at start, so the program's start maps
// none of it.
struct Ed25519Functions
{
    // decltype takes only the type from the OpenSSL header and does not evaluate the name, so no
    // symbol has to be linked.
    decltype(&EVP_PKEY_new_raw_public_key) newRawPublicKey = nullptr;
    decltype(&EVP_PKEY_free) freeKey = nullptr;
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&EVP_DigestVerify) verify = nullptr;
    QString problem; // why the functions are missing, when they are
};

template<typename Function> bool resolveInto(QLibrary &library, const char *name, Function &into)
{
    into = reinterpret_cast<Function>(library.resolve(name));
    return into != nullptr;
}

const Ed25519Functions &ed25519()
{
    static Ed25519Functions functions;
    static std::once_flag once;
    std::call_once(once, [] {
        // kept loaded for the rest of the run
        static QLibrary library(QStringLiteral(BRIMLET_LIBCRYPTO_NAME));
        Ed25519Functions &f = functions;
        // The chain stops at the first failure, so errorString() below describes that one. The
        // outcome holds for the whole run: a failed load is not tried again.
        const bool ok = library.load()
            && resolveInto(library, "EVP_PKEY_new_raw_public_key", f.newRawPublicKey)
            && resolveInto(library, "EVP_PKEY_free", f.freeKey)
            && resolveInto(library, "EVP_MD_CTX_new", f.newContext)
            && resolveInto(library, "EVP_MD_CTX_free", f.freeContext)
            && resolveInto(library, "EVP_DigestVerifyInit", f.verifyInit)
            && resolveInto(library, "EVP_DigestVerify", f.verify);
        if (!ok) {
            f.problem = library.errorString();
            // A non-null verify stands for the whole set being usable; verifierProblem() and
            // verifySignature() test this pointer alone.
            f.verify = nullptr;
        }
    });
    return functions;
}

} // namespace

namespace UpdateFeed {

QByteArray builtInPublicKey()
{
    return QByteArray(reinterpret_cast<const char *>(ReleasePublicKey), Ed25519KeyBytes);
}

QString debianArchitecture()
{
    // This is the architecture the program was built for, not that of the machine, so a 32-bit
    // build on a 64-bit processor asks for the 32-bit package.
    const QString cpu = QSysInfo::buildCpuArchitecture();
    if (cpu == QLatin1String("x86_64"))
        return QStringLiteral("amd64");
    if (cpu == QLatin1String("i386"))
        return QStringLiteral("i386");
    if (cpu == QLatin1String("arm"))
        return QStringLiteral("armhf");
    return cpu; // arm64, riscv64, … share the name
}

std::optional<QString> verifierProblem()
{
    const Ed25519Functions &f = ed25519();
    if (f.verify)
        return std::nullopt;
    return f.problem;
}

bool verifySignature(const QByteArray &message, const QByteArray &signature,
                     const QByteArray &publicKey)
{
    const Ed25519Functions &f = ed25519();
    if (!f.verify || publicKey.size() != Ed25519KeyBytes)
        return false;
    EVP_PKEY *key = f.newRawPublicKey(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
        size_t(publicKey.size()));
    if (!key)
        return false;
    EVP_MD_CTX *context = f.newContext();
    // No digest is named because Ed25519 does its own hashing; OpenSSL requires a null type here.
    // The calls report failure with 0 or a negative value, so only an exact 1 counts as success.
    bool ok = context && f.verifyInit(context, nullptr, nullptr, nullptr, key) == 1
        && f.verify(context, reinterpret_cast<const unsigned char *>(signature.constData()),
                    size_t(signature.size()),
                    reinterpret_cast<const unsigned char *>(message.constData()),
                    size_t(message.size()))
            == 1;
    // Reached on success and failure alike, so both objects are freed on each path; freeing a null
    // context does nothing.
    f.freeContext(context);
    f.freeKey(key);
    return ok;
}

std::variant<UpdateRelease, Error> parse(const QByteArray &feed, const QByteArray &publicKey,
                                         const QString &architecture)
{
    const auto outer = JsonCoding::parseObject(feed);
    if (!outer)
        return Error::NotJson;
    const auto document = strictBase64(outer->value(QLatin1String("release")));
    const auto signature = strictBase64(outer->value(QLatin1String("signature")));
    if (!document || !signature)
        return Error::NotJson;
    // verifySignature() also returns false when the library is missing, so asking first keeps that
    // case from being reported as a bad signature.
    if (verifierProblem())
        return Error::NoVerifier;
    if (!verifySignature(*document, *signature, publicKey))
        return Error::BadSignature;

    const auto release = JsonCoding::parseObject(*document);
    if (!release)
        return Error::InvalidRelease;
    const QString version = release->value(QLatin1String("version")).toString();
    if (!SemanticVersion::parse(version))
        return Error::InvalidRelease;

    const QJsonArray packages = release->value(QLatin1String("packages")).toArray();
    for (const QJsonValue &entry : packages) {
        const QJsonObject package = entry.toObject();
        // The first entry for the architecture decides: if its fields are invalid the whole feed
        // is refused, and later entries are not tried.
        if (package.value(QLatin1String("architecture")).toString() != architecture)
            continue;
        const QUrl url(package.value(QLatin1String("url")).toString(), QUrl::StrictMode);
        const QByteArray hash
            = QByteArray::fromHex(package.value(QLatin1String("sha256")).toString().toLatin1());
        const auto size = JsonCoding::optInteger(package, QStringLiteral("size"));
        // A SHA-256 value of 64 hex digits decodes to 32 bytes; a missing or shortened one fails
        // the length test.
        if (!url.isValid() || hash.size() != Sha256Bytes || !size || *size <= 0)
            return Error::InvalidRelease;
        // Printing the parsed version normalises it: surrounding spaces and build metadata are
        // gone.
        return UpdateRelease {SemanticVersion::parse(version)->toString(),
                              release->value(QLatin1String("notes")).toString(), url, hash, *size};
    }
    // A missing or empty package list also ends here, since toArray() then gives an empty array.
    return Error::NoPackage;
}

} // namespace UpdateFeed
