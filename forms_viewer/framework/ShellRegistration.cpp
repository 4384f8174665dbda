/*
 * Writes and removes a program's file-type registration in two places: keys under
 * HKEY_CLASSES_ROOT in the registry store, and a desktop entry, MIME package and two icons under
 * the user's generic data folder. registerFileType and unregisterAll both take their desktop file
 * list from desktopFiles, so removal looks at the same relative paths that registering wrote.
 * registerServer adds the class keys that unregisterAll also deletes. Store writes go through
 * writeDefault, which sets each key's unnamed value. The desktop databases are refreshed only when
 * at least one desktop file was written, or was found and removal was tried.
 */
#include "forms_viewer/framework/ShellRegistration.h"

#include "platform/registry/Registry.h"
#include "platform/registry/TextValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <utility>
#include <vector>

namespace shellreg {

namespace {

using namespace registry;

struct Verb {
    const char* name;
    const char* ddeexec;
};
// The three verbs that are registered and removed. unregisterAll walks this same table, so each
// verb's command and ddeexec keys are deleted exactly as they were written.
constexpr Verb kVerbs[] = {{"open", "[open(\"%1\")]"},
                           {"print", "[print(\"%1\")]"},
                           {"printto", "[printto(\"%1\",\"%2\",\"%3\",\"%4\")]"}};

// Braces are kept and the hex is upper-cased, so {a1b2…} gives CLSID\{A1B2…}. registerServer
// writes this same text as the type's CLSID value, so the pointer and the key name agree.
QString classKey(const QUuid& classId)
{
    return QStringLiteral("CLSID\\") + classId.toString(QUuid::WithBraces).toUpper();
}

// OpenKey::Create opens the key and creates it when it is absent; the unnamed default value is
// then set as REG_SZ. Returns false when the key could not be opened or the write did not return
// ERROR_SUCCESS.
bool writeDefault(const QString& keyPath, const QString& value)
{
    const OpenKey key(HKEY_CLASSES_ROOT, keyPath, KEY_ALL_ACCESS, OpenKey::Create);
    return key.isOpen() && setString(key.handle(), QString(), REG_SZ, value) == ERROR_SUCCESS;
}

// Returns an empty string when the key is missing, the query fails or the value is not REG_SZ.
// Callers therefore treat an absent owner, an unreadable owner and an empty owner alike.
QString readDefault(const QString& keyPath)
{
    const OpenKey key(HKEY_CLASSES_ROOT, keyPath, KEY_QUERY_VALUE);
    std::uint32_t type = REG_NONE;
    QString text;
    if (!key.isOpen() || queryString(key.handle(), QString(), &type, &text) != ERROR_SUCCESS || type != REG_SZ)
        return {};
    return text;
}

// Deepest first; a key that is gone already counts as removed.
bool removeKeys(const QStringList& deepestFirst)
{
    // Every key is tried even after a failure. The result is false when any deletion returned
    // something other than success or not-found.
    bool all = true;
    for (const QString& keyPath : deepestFirst) {
        const long status = deleteKey(HKEY_CLASSES_ROOT, keyPath);
        all = all && (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND);
    }
    return all;
}

// The program path followed by ",1", e.g. /opt/zv/ZoViewerSvr,1. Both the type's and the class's
// DefaultIcon use this value.
QString iconValue(const FileType& type)
{
    return type.program + QStringLiteral(",1");
}

// A desktop entry's Exec argument: quoted, with the characters that quoting gives meaning to
// escaped, then the backslashes escaped again for the file's string, and "%" doubled.
QString execArgument(const QString& text)
{
    QString quoted;
    for (const QChar c : text) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // This pass works on the whole first-pass result, so the input a\b leaves the loop as a\\b and
    // leaves here as a\\\\b. A % is doubled, so 5% becomes 5%%.
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

// Every desktop file is placed relative to this one folder, both when registering and when
// removing.
QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// The desktop's files for the type, by their place in the data folder.
std::vector<std::pair<QString, QByteArray>> desktopFiles(const FileType& type)
{
    // The escaped program is followed by /dde and the launcher's %f. The command-line tests show
    // that /dde sets m_bShellRequest.
    const QString program = execArgument(type.program);
    // QString::arg fills only the numbered markers %1 to %3, so the launcher's %f passes through
    // untouched. appName fills both Name and Icon. The Print action adds /p before the file.
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=%1\n"
                              "Exec=%2 /dde %f\n"
                              "MimeType=%3;\n"
                              "Icon=%1\n"
                              "Actions=Print;\n"
                              "\n"
                              "[Desktop Action Print]\n"
                              "Name=Print\n"
                              "Exec=%2 /dde /p %f\n")
                              .arg(type.appName, program, type.mimeType);
    // One glob made from the extension, e.g. .zdm gives *.zdm. Only the comment is HTML-escaped;
    // the type and the extension go in as given.
    const QString mime = QStringLiteral(
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                             "  <mime-type type=\"%1\">\n"
                             "    <comment>%2</comment>\n"
                             "    <glob pattern=\"*%3\"/>\n"
                             "  </mime-type>\n"
                             "</mime-info>\n")
                             .arg(type.mimeType, type.fileTypeName.toHtmlEscaped(), type.extension);
    // The MIME type with / turned into -, e.g. application/x-zoview-document becomes
    // application-x-zoview-document.png, the icon-theme name for that type.
    QString documentIcon = type.mimeType;
    documentIcon.replace(u'/', u'-');
    // These paths are relative to dataFolder(). The PNG bytes are taken from the FileType as they
    // are.
    return {{QStringLiteral("applications/%1.desktop").arg(type.appName), entry.toUtf8()},
            {QStringLiteral("mime/packages/%1.xml").arg(type.appName), mime.toUtf8()},
            {QStringLiteral("icons/hicolor/32x32/apps/%1.png").arg(type.appName), type.appIcon},
            {QStringLiteral("icons/hicolor/32x32/mimetypes/%1.png").arg(documentIcon), type.documentIcon}};
}

// An identical file is left alone: the function returns true without touching *changed. Otherwise
// the parent folders are made and the content goes through QSaveFile, so the old file is replaced
// only when commit succeeds. *changed is only ever set, never cleared, so one flag can gather the
// result of several calls.
bool writeIfDifferent(const QString& path, const QByteArray& content, bool* changed)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return false;
    *changed = true;
    return true;
}

// Brings the desktop's MIME and launcher databases up to date, when their tools are here.
void updateDesktopDatabases()
{
    const QString data = dataFolder();
    // update-mime-database is run on <data>/mime and update-desktop-database on
    // <data>/applications.
    for (const auto& [tool, folder] : {std::pair{QStringLiteral("update-mime-database"), QStringLiteral("mime")},
                                       std::pair{QStringLiteral("update-desktop-database"), QStringLiteral("applications")}}) {
        // A tool that is not on PATH is skipped without any error.
        const QString path = QStandardPaths::findExecutable(tool);
        if (path.isEmpty())
            continue;
        QProcess run;
        // The tool's stderr goes to this program's stderr; its stdout is discarded.
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.setStandardOutputFile(QProcess::nullDevice());
        run.start(path, {QDir(data).filePath(folder)});
        // Each tool gets at most 30 s. A tool still running then is killed and given 5 more
        // seconds, so one tool holds the caller for about 35 s at most.
        if (!run.waitForFinished(30000)) {
            run.kill();
            run.waitForFinished(5000);
        }
    }
}

}  // namespace

// The store writes stop at the first failure through &&. The desktop files are still written
// afterwards whatever the store result was.
bool registerFileType(const FileType& type)
{
    bool written = writeDefault(type.fileTypeId, type.fileTypeName)
                   && writeDefault(type.fileTypeId + QStringLiteral("\\DefaultIcon"), iconValue(type));
    for (const Verb& verb : kVerbs) {
        const QString key = type.fileTypeId + QStringLiteral("\\shell\\") + QLatin1String(verb.name);
        // Every verb gets the same command: the quoted program path plus /dde, with no file
        // argument. The file appears only in the ddeexec text.
        written = written && writeDefault(key + QStringLiteral("\\command"), u'"' + type.program + QStringLiteral("\" /dde"))
                  && writeDefault(key + QStringLiteral("\\ddeexec"), QString::fromLatin1(verb.ddeexec));
    }
    // The extension is claimed only when it names no type or already names this one. A .zdm that
    // points to another program's type is left alone, and written stays true.
    const QString owner = readDefault(type.extension);
    if (written && (owner.isEmpty() || owner == type.fileTypeId))
        written = writeDefault(type.extension, type.fileTypeId);

    bool changed = false;
    const QString data = dataFolder();
    for (const auto& [place, content] : desktopFiles(type))
        written = writeIfDifferent(QDir(data).filePath(place), content, &changed) && written;
    if (changed)
        updateDesktopDatabases();
    return written;
}

// Six writes that stop at the first failure: the type's CLSID pointer, then under the class key
// its name, ProgID back to the type, LocalServer32 with the bare program path, DefaultIcon and
// DocObject set to 0.
bool registerServer(const FileType& type, const QUuid& classId)
{
    const QString key = classKey(classId);
    return writeDefault(type.fileTypeId + QStringLiteral("\\CLSID"), classId.toString(QUuid::WithBraces).toUpper())
           && writeDefault(key, type.fileTypeName) && writeDefault(key + QStringLiteral("\\ProgID"), type.fileTypeId)
           && writeDefault(key + QStringLiteral("\\LocalServer32"), type.program)
           && writeDefault(key + QStringLiteral("\\DefaultIcon"), iconValue(type))
           && writeDefault(key + QStringLiteral("\\DocObject"), QStringLiteral("0"));
}

// Builds one deepest-first list. Each verb's command and ddeexec come before the verb key; shell,
// DefaultIcon and CLSID come before the type key; the class key's four subkeys come before the
// class key itself, which is the empty suffix.
bool unregisterAll(const FileType& type, const QUuid& classId)
{
    QStringList keys;
    for (const Verb& verb : kVerbs) {
        const QString key = type.fileTypeId + QStringLiteral("\\shell\\") + QLatin1String(verb.name);
        keys << key + QStringLiteral("\\command") << key + QStringLiteral("\\ddeexec") << key;
    }
    keys << type.fileTypeId + QStringLiteral("\\shell") << type.fileTypeId + QStringLiteral("\\DefaultIcon")
         << type.fileTypeId + QStringLiteral("\\CLSID") << type.fileTypeId;
    const QString server = classKey(classId);
    for (const char* sub : {"\\ProgID", "\\LocalServer32", "\\DefaultIcon", "\\DocObject", ""})
        keys << server + QLatin1String(sub);
    // The extension is removed only while it still names this type, so an extension that another
    // program has taken over survives.
    if (readDefault(type.extension) == type.fileTypeId)
        keys << type.extension;
    bool all = removeKeys(keys);

    bool changed = false;
    const QString data = dataFolder();
    // Missing files are skipped and do not count as failures. Any file that exists sets changed,
    // even when its removal then fails.
    for (const auto& file : desktopFiles(type)) {
        const QString path = QDir(data).filePath(file.first);
        if (!QFileInfo::exists(path))
            continue;
        changed = true;
        // The removal comes before && all, so the remaining files are still removed after a
        // failure.
        all = QFile::remove(path) && all;
    }
    if (changed)
        updateDesktopDatabases();
    return all;
}

}  // namespace shellreg
