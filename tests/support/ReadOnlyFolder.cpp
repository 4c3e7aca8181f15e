/*
 * Clears the folder's write bits and, where the thread has them, the effective capabilities that
 * bypass such permission checks. The destructor undoes both, using the effective words saved by
 * the constructor. Whether the folder really refuses new files is found by trying to create one.
 */
#include "ReadOnlyFolder.h"

#include <QFile>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr unsigned PermissionOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool capabilities(__user_cap_data_struct (&data)[2])
{
    // Pid 0 means the calling thread; version 3 splits the sets over two 32-bit words, hence the
    // array of two.
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool setCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString &path)
    : m_path(path)
{
    ::chmod(QFile::encodeName(path).constData(), 0555);
    __user_cap_data_struct data[2] = {};
    if (!capabilities(data) || (data[0].effective & PermissionOverrides) == 0)
        return;
    m_savedEffective[0] = data[0].effective;
    m_savedEffective[1] = data[1].effective;
    // Only the effective set shrinks; the permitted set keeps both bits, which lets the destructor
    // raise them again.
    data[0].effective &= ~PermissionOverrides;
    m_droppedCapabilities = setCapabilities(data);
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_droppedCapabilities) {
        __user_cap_data_struct data[2] = {};
        if (capabilities(data)) {
            data[0].effective = m_savedEffective[0];
            data[1].effective = m_savedEffective[1];
            setCapabilities(data);
        }
    }
    ::chmod(QFile::encodeName(m_path).constData(), 0755);
}

bool ReadOnlyFolder::holds() const
{
    const QByteArray probe = QFile::encodeName(m_path + QStringLiteral("/.write-probe"));
    // O_EXCL keeps the probe from opening a file that already exists.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return true;
    ::close(fd);
    ::unlink(probe.constData());
    return false;
}
