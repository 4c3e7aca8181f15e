#pragma once

#include "Platform/Files/AtomicFile.h"
#include "Storage/HistoryEntry.h"
#include "Storage/HistoryFileWriter.h"

#include <QList>
#include <QString>
#include <ctime>
#include <optional>
#include <sys/types.h>

// The history file as its store last wrote or read it: which file it is, and where each entry's
// bytes lie in it, by the key the store gave the entry. A rewrite copies from that file, in the
// kernel, the entries it still holds (neighbours there in one run) and encodes only the others:
// the same bytes as encoding every entry, at about the cost of writing them. Only offsets are
// kept, never the bytes, so a long history costs no memory for it.
//
// A file that is not the one remembered (written by another program or store, restored, edited,
// replaced, grown or cut, unreadable) is never copied from: the rewrite encodes every entry. A
// failed write leaves what is remembered as it was, for the file that is still there.
//
// Used by one write at a time (the store makes its writes one after another), on any thread.
class HistoryFileLayout
{
public:
    using Span = HistoryFileWriter::Span;

    // What tells one file from another, and one state of a file from the next.
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified = {};
        timespec changed = {}; // set by the system on every change, whatever a program says
        friend bool operator==(const Identity &a, const Identity &b);
    };
    // The file at `path` as it is now, through a link as the write goes; nothing when there is
    // none or it cannot be looked at.
    static std::optional<Identity> identityOf(const QString &path);

    // After the store read `size` bytes of the file at `path`, with `before` its identity
    // looked at first: remembers where the entries (`keys`, increasing) lie in it (`spans`, of
    // length 0 for those not as the writer writes them), when the file is still the one that was
    // read.
    void rememberRead(const QString &path, const std::optional<Identity> &before, qint64 size,
                      const QList<quint64> &keys, const QList<Span> &spans);
    void forget();

    // Writes the entries (`keys`, increasing, one for each) to `path` atomically (owner-only,
    // through a link) and remembers the file written when it is in place.
    AtomicFile::WriteResult write(const QString &path, const QList<HistoryEntry> &entries,
                                  const QList<quint64> &keys);

    // Where the entries of `keys` lie in the remembered file (length 0: not in it).
    QList<Span> spansOf(const QList<quint64> &keys) const;

private:
    int writeContent(int fd, const QString &path, const QList<HistoryEntry> &entries,
                     const QList<quint64> &keys, QList<Span> &written) const;

    std::optional<Identity> m_identity;
    QList<quint64> m_keys;
    QList<Span> m_spans; // one for each of m_keys
};
