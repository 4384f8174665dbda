#pragma once
// Files and folders by Windows-style paths (see Drives.h): attributes, directory search,
// copies, deletions, temporary names and tree walks. Failures raise rt::RuntimeError.

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

class QFileDevice;
class QSaveFile;

namespace fs {

namespace attr {
inline constexpr std::uint32_t Normal = 0x00;
inline constexpr std::uint32_t ReadOnly = 0x01;   // the owner has no write bit
inline constexpr std::uint32_t Hidden = 0x02;     // the name starts with "."
inline constexpr std::uint32_t System = 0x04;     // never set on this platform
inline constexpr std::uint32_t Directory = 0x10;
inline constexpr std::uint32_t Archive = 0x20;
}  // namespace attr

struct DirEntry {
    QString name;            // bare name, as on disk
    std::uint32_t attributes = 0;
};

// GetAttr: the attributes of a file or folder; raises 53 "File not found" when it is missing.
std::uint32_t attributes(const QString& path);
// SetAttr with Normal: clears read-only (gives the owner a write bit); hidden and system are
// properties of the name here and stay.
void clearAttributes(const QString& path);

// Whether a bare name matches a pattern as Windows matches it: "*" any run of characters, "?" one
// character, case ignored; a pattern ending in ".*" also matches names without that extension
// ("*.*" matches every name), one ending in "." matches names without a dot.
bool matchesPattern(const QString& name, const QString& pattern);

// The entries of one folder matching a pattern with "*" and "?" as Windows matches them
// (case-insensitive), "." and ".." included, hidden entries included (FindFirstFile/FindNextFile).
// A symbolic link is never a folder here, so that walks built on this never follow one.
// Raises 76 when the folder is missing.
QList<DirEntry> enumerate(const QString& folder, const QString& pattern = QStringLiteral("*"));
// Dir(pattern, attributes): the entries that a pattern (folder part and name part) matches,
// without "." and "..": hidden and system entries are never found, folders only when
// `attributes` has attr::Directory, plain files always. An empty list when nothing matches, the
// folder is missing, or the pattern ends in a separator or names a drive root.
QList<DirEntry> search(const QString& pattern, std::uint32_t attributes = attr::Normal);

bool fileExists(const QString& path);    // a plain file (not a folder)
bool folderExists(const QString& path);

// MkDir: one level; raises 76 when the parent is missing, 75 when it exists or fails.
void makeFolder(const QString& path);
void makeFolderPath(const QString& path);    // every missing level; raises 75 when it fails
// RmDir: the folder must be empty; raises 76 when it is missing, 75 when it cannot go.
void removeFolder(const QString& path);
// Kill: a wildcard name deletes every plain file that search() finds (hidden ones excluded);
// a plain name deletes that file or symbolic link, hidden or not. Raises 53 when nothing is
// there (a folder included) and 75 for a read-only file, which stays, as on Windows.
void deleteFile(const QString& path);
// FileCopy: overwrites the target (replacing it whole only once the copy is complete); raises 53
// for a missing source, 76 when the target's folder is missing, 70 when it cannot read or write
// (a read-only target included).
void copyFile(const QString& source, const QString& target);
// Writes all of `data` to the descriptor, going on after an interrupted or short write; false,
// with errno saying why (EIO for a write that took nothing), when it cannot.
bool writeAll(int descriptor, QByteArrayView data);
// Writes all of `data` to an open file straight through its descriptor (nothing of it is held in
// the device's buffer). On failure `why` receives the failure as the system words it ("No space
// left on device"), which the device's own error text may not say after a short write.
bool writeAll(QFileDevice& file, QByteArrayView data, QString* why);
// Whether two host paths name one file, through links, another spelling or a second hard link;
// false when either is missing.
bool isSameFile(const QString& hostPathA, const QString& hostPathB);
// Commits a QSaveFile, replacing its target only when every byte reached the disk. QSaveFile's
// own commit can report success after a failed flush (a full disk), which would replace the old
// file with a cut one; this flushes and syncs first and cancels on failure. `why`, when given,
// receives the failure as the system words it ("No space left on device"), or empty text.
bool commitWhole(QSaveFile& file, QString* why = nullptr);
// The system's words for why a write to an open file failed, for a file that is about to be
// discarded. A short write leaves its reason unsaid (the file's own error is then "Unknown
// error"): one more byte written at the file's end makes the system say it. Never empty.
QString writeFailureOf(QFileDevice& file);

// Depth-first walk below a folder, never following symbolic links (a link is an entry, not a
// folder). The callback gets the entry's host path and whether it is a folder; folders come
// after their contents. Raises 76 when the folder is missing.
void walkTree(const QString& folder, const std::function<void(const QString& hostPath, bool isFolder)>& visit);

// The temporary folder: TEMP, TMP or TMPDIR, else /tmp; Windows form with a trailing separator.
QString tempFolder();
// GetTempFileName: a new empty file "<prefix><hex digits>.tmp" in `folder`, created
// exclusively with mode 0600; its Windows path (a host path outside every drive). Raises 75
// when it cannot be created, naming the folder and why (no such folder, not a folder, the
// system's reason).
QString createTempFile(const QString& folder, const QString& prefix);

}  // namespace fs
