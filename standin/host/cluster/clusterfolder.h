// SPDX-License-Identifier: BSD-3-Clause
#ifndef CLUSTERFOLDER_H
#define CLUSTERFOLDER_H

#include "clusterjob.h"

#include <QString>

#include <functional>

// The folder of scripts/cluster that the host uses, and the guard that every
// engine command passes right before it runs: the engines read their
// configuration from the folder, and a configuration can name any program
// for them to load. The host takes the folder when it first finds it as the
// script leaves it (ours, marked, closed to others), holds it open (so that
// no folder made later can have its inode) and notes its device and inode;
// from then on it is used only while it is that very folder, in that
// state. Once it is gone or changed (the cluster stopped, the folder made
// anew, perhaps by another user in a shared parent), it is lost for good:
// one `cluster` event says so, and nothing of it runs again.
class ClusterFolder
{
public:
    using Note = std::function<void(const QString &about, const QString &message)>;

    // `note` writes the one event of the loss.
    ClusterFolder(const QString &folder, Note note);
    ~ClusterFolder();
    ClusterFolder(const ClusterFolder &) = delete;
    ClusterFolder &operator=(const ClusterFolder &) = delete;

    // The folder as scripts/cluster names it in the engines' configuration:
    // absolute, by its own path.
    const QString &path() const { return m_path; }

    // Whether anything of the folder may be used now: FolderUnusable, with
    // why not and what to do; no error when it may, or when it does not
    // exist and was never taken (the cluster is not set up). When this finds
    // the folder lost, it writes the loss.
    ClusterError check();
    // Whether an engine command may run against the folder now: it is there
    // and it is the folder taken. False also while it is not set up.
    bool mayRun();
    // Whether the folder taken is gone or changed.
    bool isLost() const { return m_lost; }

    // Why `folder` is not one that scripts/cluster made for this user, with
    // what to do; empty when it is, or when it does not exist (the cluster is
    // not set up). The same rules as the script's.
    static QString refusalOf(const QString &folder);

private:
    // Why nothing of the folder may be used now; empty when it may (check()).
    QString refusal();
    // Whether the folder is there; its identity in *device and *inode.
    bool identify(quint64 *device, quint64 *inode) const;
    void lose(const QString &why);

    QString m_path;
    Note m_note;
    int m_handle = -1; // the folder taken, held open
    bool m_taken = false;
    bool m_lost = false;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    QString m_loss; // why it is lost, once it is
};

#endif // CLUSTERFOLDER_H
