#include "components/quorfil32/FormFile.h"

#include "components/quorfil32/Imports.h"
#include "components/quorfil32/ZdmFormat.h"
#include "platform/fs/Files.h"

#include <QFile>
#include <QSaveFile>

namespace quorfil {

namespace {

bool isImport(const QString& path)
{
    return path.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive) || path.endsWith(QLatin1String(".out"), Qt::CaseInsensitive);
}

QString reason(const QString& path, const QString& why)
{
    return path + QLatin1String(": ") + why;
}

}  // namespace

ReadResult loadForm(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, reason(path, file.errorString()), {}};
    // Checked before reading, and again on what was read, for a file that is not a plain file
    // or grows meanwhile.
    if (file.size() > limits::MaxFileBytes)
        return {std::nullopt, reason(path, QStringLiteral("larger than 64 MiB")), {}};
    // A plain file is read at its size; one that grows meanwhile, or a device, up to the limit.
    QByteArray data = file.read(std::max<qint64>(file.size(), 0));
    if (!file.atEnd() || file.size() == 0)
        data += file.read(limits::MaxFileBytes + 1 - data.size());
    if (file.error() != QFile::NoError)
        return {std::nullopt, reason(path, file.errorString()), {}};
    if (data.size() > limits::MaxFileBytes)
        return {std::nullopt, reason(path, QStringLiteral("larger than 64 MiB")), {}};

    ReadResult result;
    if (path.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive))
        result = importRtf(data);
    else if (path.endsWith(QLatin1String(".out"), Qt::CaseInsensitive))
        result = importOut(data);
    else
        result = readZdm(data);
    if (result.form && result.source.isEmpty() && !isImport(path))
        result.source = data;
    if (!result.form)
        return {std::nullopt, reason(path, result.error), {}};
    return result;
}

std::optional<QString> saveForm(const QByteArray& bytes, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return reason(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return reason(path, why);
    }
    if (!fs::commitWhole(file))
        return reason(path, file.errorString());
    return std::nullopt;
}

}  // namespace quorfil
