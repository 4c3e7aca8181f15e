/*
 * Takes write permission from a folder on construction and gives it back on destruction. When that
 * does not stop this process, a process-wide file size limit of zero stands in until then.
 */
#include "UnwritableFolder.h"

#include <QFile>

#include <unistd.h>

namespace {
constexpr QFileDevice::Permissions Writable = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
} // namespace

UnwritableFolder::UnwritableFolder(const QString &path)
    : m_path(path)
{
    QFile::setPermissions(m_path, Writable & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser));
    // Asks the kernel rather than reading the mode bits, since root may write despite them.
    if (::access(QFile::encodeName(m_path).constData(), W_OK) != 0)
        return;
    // Writing past the limit would raise SIGXFSZ, which ends the process; ignored, the write
    // fails with EFBIG instead.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_previousLimit);
    rlimit none = m_previousLimit;
    // Only the soft limit drops, so the destructor can raise it again without privileges.
    none.rlim_cur = 0;
    m_limited = setrlimit(RLIMIT_FSIZE, &none) == 0;
    if (!m_limited)
        std::signal(SIGXFSZ, m_previousHandler);
}

UnwritableFolder::~UnwritableFolder()
{
    if (m_limited) {
        setrlimit(RLIMIT_FSIZE, &m_previousLimit);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    QFile::setPermissions(m_path, Writable);
}
