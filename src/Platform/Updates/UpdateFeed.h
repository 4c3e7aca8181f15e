#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

// The release feed that the updater reads, and its verification.
//
// The feed is a JSON object with two texts:
//
//   {
//     "release":   "<base64 of the release document, exactly the bytes that were signed>",
//     "signature": "<base64 of the Ed25519 signature over those bytes>"
//   }
//
// The release document, once decoded, is JSON too:
//
//   {
//     "version": "1.4.0",                        // semantic version of the release
//     "notes": "What changed, as plain text.",    // optional
//     "packages": [
//       { "architecture": "amd64",              // Debian architecture name
//         "url": "https://…/brimlet_1.4.0_amd64.deb",
//         "sha256": "<64 hex digits>",
//         "size": 12345678 }                     // bytes
//     ]
//   }
//
// Signing the document's bytes as they are (base64 keeps them intact inside the outer JSON)
// avoids any canonical-JSON question. scripts/sign-update-feed.sh produces a feed from a release
// document and the release key; the program carries only the public half.
struct UpdateRelease
{
    QString version;
    QString notes;
    QUrl packageUrl;
    QByteArray sha256; // raw 32 bytes
    qint64 size = 0;
};

namespace UpdateFeed {

enum class Error {
    NotJson, // the feed or its release document is not the JSON described above
    BadSignature, // the signature does not verify against the release key
    NoVerifier, // the signature cannot be checked: the system's libcrypto does not load
    InvalidRelease, // signed, but missing or malformed fields
    NoPackage, // no package for this computer's architecture
};

// The public half of Brimlet's release key (raw Ed25519, 32 bytes).
QByteArray builtInPublicKey();
// Debian's name for the architecture this program was built for ("amd64", "arm64", …).
QString debianArchitecture();

// Checks the signature first and reads the release only from verified bytes.
std::variant<UpdateRelease, Error> parse(const QByteArray &feed, const QByteArray &publicKey,
                                         const QString &architecture);

// False also when the signature cannot be checked (see verifierProblem()).
bool verifySignature(const QByteArray &message, const QByteArray &signature,
                     const QByteArray &publicKey);
// Why signatures cannot be checked (libcrypto, opened at the first check, did not load), or
// nothing.
std::optional<QString> verifierProblem();

} // namespace UpdateFeed
