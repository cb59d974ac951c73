// SPDX-License-Identifier: BSD-3-Clause
#include "clusterfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#if !defined(_WIN32)
#include <grp.h>
#include <pwd.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString absolutePath(const QString &folder)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

// `folder` by its own path: absolute, with the symbolic links on the way to
// it resolved as far as they exist.
QString ownPath(const QString &folder)
{
    const QFileInfo given(absolutePath(folder));
    const QString parent = QFileInfo(given.path()).canonicalFilePath();
    return parent.isEmpty() ? given.filePath() : QDir(parent).filePath(given.fileName());
}

} // namespace

ClusterFolder::ClusterFolder(const QString &folder, Note note)
    : m_path(ownPath(folder)), m_note(std::move(note))
{
    // Taken now when it is there as the script leaves it.
    refusal();
}

ClusterFolder::~ClusterFolder()
{
#if !defined(_WIN32)
    if (m_handle >= 0)
        ::close(m_handle);
#endif
}

ClusterError ClusterFolder::check()
{
    const QString refused = refusal();
    if (refused.isEmpty())
        return {};
    return ClusterError::failure(ClusterError::FolderUnusable, refused);
}

QString ClusterFolder::refusal()
{
    if (m_lost)
        return m_loss;
    const QString refused = refusalOf(m_path);
    quint64 device = 0;
    quint64 inode = 0;
    const bool there = identify(&device, &inode);
    if (!m_taken) {
#if defined(_WIN32)
        m_taken = refused.isEmpty() && there;
#else
        if (refused.isEmpty() && there) {
            // Held open, and taken only if what is open is what was checked.
            const int handle = ::open(QFile::encodeName(m_path).constData(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            struct stat status;
            if (handle >= 0 && ::fstat(handle, &status) == 0 && quint64(status.st_dev) == device
                && quint64(status.st_ino) == inode) {
                m_handle = handle;
                m_taken = true;
                m_device = device;
                m_inode = inode;
            } else if (handle >= 0) {
                ::close(handle);
            }
        }
#endif
        return refused;
    }
    if (!there)
        lose(QStringLiteral("it is gone"));
    else if (device != m_device || inode != m_inode)
        lose(QStringLiteral("it was made anew"));
    else if (!refused.isEmpty())
        lose(refused);
    return m_loss;
}

bool ClusterFolder::mayRun()
{
    return refusal().isEmpty() && m_taken;
}

void ClusterFolder::lose(const QString &why)
{
    m_lost = true;
    m_loss = QStringLiteral("the cluster folder %1 is no longer the one the host took (%2): the "
                            "host runs no engine command of it any more, follows no job and "
                            "submits nothing; start the host again once scripts/cluster start "
                            "has set the cluster up")
                     .arg(m_path, why);
    if (m_note)
        m_note(QStringLiteral("folder"), m_loss);
}

bool ClusterFolder::identify(quint64 *device, quint64 *inode) const
{
#if defined(_WIN32)
    // No cluster runs on Windows, and its folders have no inode: the folder
    // is known by being there.
    *device = 0;
    *inode = 0;
    return QFileInfo(m_path).isDir();
#else
    struct stat status;
    if (::lstat(QFile::encodeName(m_path).constData(), &status) != 0)
        return false;
    *device = quint64(status.st_dev);
    *inode = quint64(status.st_ino);
    return true;
#endif
}

QString ClusterFolder::refusalOf(const QString &folder)
{
    // The same rules as scripts/cluster's (tests/host/folderrules holds both
    // to one table): the parent resolved, every folder above it root's or
    // ours and changeable by nobody else (unless sticky), the folder itself
    // ours, a real folder, closed to others, with the marker that the script
    // wrote into it, byte for byte.
    const QString path = ownPath(folder);
    const QString parent = QFileInfo(path).path();
    const auto refused = [&path](const QString &why) {
        return QStringLiteral("refusing the cluster folder %1: %2; nothing of it was used. "
                              "scripts/cluster start (as root) makes a folder of its own; "
                              "choose another one with QELSIM_CLUSTER_DIR")
                .arg(path, why);
    };
#if !defined(_WIN32)
    // The script makes a folder only by a name of its own (not "." or
    // ".."), and only where the engines' configuration files can hold its
    // path (no blanks, '=', '#' or line breaks): no other is one it made.
    QString last = folder;
    while (last.size() > 1 && last.endsWith(QLatin1Char('/')))
        last.chop(1);
    last = last.mid(last.lastIndexOf(QLatin1Char('/')) + 1);
    if (last == QLatin1String(".") || last == QLatin1String("..")
        || (!folder.isEmpty() && last.isEmpty()))
        return refused(QStringLiteral("it names no folder of its own"));
    static const QRegularExpression plain(QStringLiteral("^/[A-Za-z0-9._/+-]+$"));
    if (!plain.match(path).hasMatch())
        return refused(QStringLiteral("a cluster folder's path may hold only letters, digits and "
                                      ". _ / + -"));
#endif
    if (!QFileInfo::exists(parent))
        return QString();
    // What is checked must be what is used: a symbolic link on the way
    // could lead elsewhere once the check is done.
    if (path != absolutePath(folder))
        return refused(QStringLiteral("the way to it leads through a symbolic link; name it by "
                                      "its own path"));
#if defined(_WIN32)
    // PVM and Slurm run on Unix only: a Windows build finds no cluster in any
    // folder, so there is nothing of one to trust or refuse.
    return QString();
#else
    if (!QFileInfo(parent).isDir())
        return refused(QStringLiteral("its parent %1 is not a folder").arg(parent));
    struct stat status;
    QString above = QStringLiteral("/");
    QStringList parts = parent.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts << QString();
    for (const QString &part : std::as_const(parts)) {
        if (::lstat(QFile::encodeName(above).constData(), &status) != 0)
            return refused(QStringLiteral("cannot read its parent %1").arg(above));
        if (status.st_uid != 0 && status.st_uid != ::geteuid())
            return refused(QStringLiteral("its parent %1 belongs to another user, who could "
                                          "replace it")
                                   .arg(above));
        if ((status.st_mode & (S_IWGRP | S_IWOTH)) && !(status.st_mode & S_ISVTX))
            return refused(QStringLiteral("its parent %1 can be written by others, who could "
                                          "replace it")
                                   .arg(above));
        above = QDir(above).filePath(part);
    }
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &status) != 0) {
        const int error = errno;
        return error == ENOENT ? QString() : refused(QString::fromLocal8Bit(std::strerror(error)));
    }
    if (S_ISLNK(status.st_mode))
        return refused(QStringLiteral("it is a symbolic link"));
    if (!S_ISDIR(status.st_mode))
        return refused(QStringLiteral("it is not a folder"));
    if (status.st_uid != ::geteuid()) {
        const struct passwd *owner = ::getpwuid(status.st_uid);
        return refused(QStringLiteral("it belongs to another user, %1")
                               .arg(owner ? QString::fromLocal8Bit(owner->pw_name)
                                          : QString::number(status.st_uid)));
    }
    if (status.st_mode & (S_IWGRP | S_IRWXO))
        return refused(QStringLiteral("others can reach or write it"));
    const struct group *munge = ::getgrnam("munge");
    if ((status.st_mode & S_IRWXG) && status.st_gid != 0
        && (!munge || status.st_gid != munge->gr_gid))
        return refused(QStringLiteral("its group (gid %1) can reach it").arg(status.st_gid));
    const QString markerPath = QDir(path).filePath(QStringLiteral(".qelsim-cluster"));
    QFile marker(markerPath);
    if (::lstat(QFile::encodeName(markerPath).constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_uid != ::geteuid() || !marker.open(QIODevice::ReadOnly)
        || marker.read(8192) != "qelsim-cluster " + QFile::encodeName(path) + '\n')
        return refused(QStringLiteral("it carries no marker of scripts/cluster, which did not "
                                      "make it"));
    return QString();
#endif
}
