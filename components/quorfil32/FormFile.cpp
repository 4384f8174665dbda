#include "components/quorfil32/FormFile.h"

#include "components/quorfil32/Imports.h"
#include "components/quorfil32/ZdmFormat.h"
#include "platform/fs/Files.h"

#include <QFile>
#include <QSaveFile>

namespace quorfil {

namespace {

QString reason(const QString& path, const QString& why)
{
    return path + QLatin1String(": ") + why;
}

}  // namespace

ReadResult loadForm(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, reason(path, file.errorString())};
    // Checked before reading, and again on what was read, for a file that is not a plain file
    // or grows meanwhile.
    if (file.size() > limits::MaxFileBytes)
        return {std::nullopt, reason(path, QStringLiteral("larger than 64 MiB"))};
    const QByteArray data = file.read(limits::MaxFileBytes + 1);
    if (file.error() != QFile::NoError)
        return {std::nullopt, reason(path, file.errorString())};
    if (data.size() > limits::MaxFileBytes)
        return {std::nullopt, reason(path, QStringLiteral("larger than 64 MiB"))};

    ReadResult result;
    if (path.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive))
        result = importRtf(data);
    else if (path.endsWith(QLatin1String(".out"), Qt::CaseInsensitive))
        result = importOut(data);
    else
        result = readZdm(data);
    if (!result.form)
        return {std::nullopt, reason(path, result.error)};
    return {std::move(result.form), {}};
}

std::optional<QString> saveForm(const FormData& form, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return reason(path, file.errorString());
    const QByteArray bytes = writeZdm(form);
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
