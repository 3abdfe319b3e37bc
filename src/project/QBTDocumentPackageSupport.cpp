#include "QBTDocumentPackageSupport.h"

#include <QSet>
#include <QStorageInfo>

QString QBTUnknownObjectTypeName(const QString& className)
{
    QString name = className;
    if (name.startsWith(QLatin1String("Vivu")))
        name.remove(0, 4);
    else if (name.startsWith(QLatin1String("ZW")))
        name.remove(0, 2);
    qsizetype cut = name.indexOf(QLatin1String("StreamNode"), 1);
    if (cut < 1)
        cut = name.indexOf(QLatin1String("Node"), 1);
    if (cut >= 1)
        name.truncate(cut);
    return name;
}

QString QBTShortPluginIdentifier(const QString& identifier)
{
    const qsizetype dot = identifier.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? identifier : identifier.mid(dot + 1);
}

std::optional<bool> QBTIsNetworkFileSystemType(const QByteArray& type)
{
    static const QSet<QByteArray> network = {
        "nfs", "nfs4", "cifs", "smb", "smb2", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs",
        "lustre", "gpfs", "davfs", "coda", "fuse.sshfs", "fuse.glusterfs", "fuse.davfs2", "fuse.rclone",
        "fuse.s3fs", "fuse.cephfs", "sshfs"};
    static const QSet<QByteArray> local = {
        "ext2", "ext3", "ext4", "xfs", "btrfs", "zfs", "f2fs", "jfs", "reiserfs", "vfat", "msdos", "exfat",
        "ntfs", "ntfs3", "fuseblk", "hfs", "hfsplus", "apfs", "iso9660", "udf", "squashfs", "tmpfs", "ramfs",
        "overlay", "overlayfs", "bcachefs", "nilfs2"};
    const QByteArray lower = type.toLower();
    if (network.contains(lower))
        return true;
    if (local.contains(lower))
        return false;
    return std::nullopt;
}

std::optional<bool> QBTPathIsOnNetworkVolume(const QString& path)
{
    const QStorageInfo info(path);
    if (!info.isValid())
        return std::nullopt;
    return QBTIsNetworkFileSystemType(info.fileSystemType());
}

qint64 QBTLegacyAssetFileNumber(const QString& fileName)
{
    static const QLatin1String prefix("ScriptAsset_");
    if (!fileName.startsWith(prefix))
        return 0;
    qint64 number = 0;
    for (qsizetype i = prefix.size(); i < fileName.size(); ++i) {
        const char16_t c = fileName.at(i).unicode();
        if (c < u'0' || c > u'9')
            break;
        const int digit = c - u'0';
        if (number > ((qint64(1) << 62) - digit) / 10)
            return -1;
        number = number * 10 + digit;
    }
    return number;
}
