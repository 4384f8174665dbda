/*
 * Registry values as text: characters kept with a value win, otherwise its bytes are read as ANSI
 * or as a host path. The string helpers add a terminating NUL on write and strip final NULs on
 * read.
 */
#include "platform/registry/TextValues.h"

#include "platform/text/Ansi.h"

#include <QFile>

namespace registry {

QString textOf(const QByteArray& data, const std::optional<QString>& text, StoredBytes bytes)
{
    if (text)
        return *text;
    return bytes == StoredBytes::HostPath ? QFile::decodeName(data) : text::fromAnsi(data);
}

long queryText(Hkey key, const QString& name, std::uint32_t* type, QString* text, StoredBytes bytes)
{
    QByteArray data;
    std::optional<QString> characters;
    const long error = queryStoredValue(key, name, type, &data, &characters);
    if (error == ERROR_SUCCESS && text)
        *text = textOf(data, characters, bytes);
    return error;
}

long setString(Hkey key, const QString& name, std::uint32_t type, const QString& text)
{
    // Adds exactly one NUL; queryString removes it, and any others at the end, when reading.
    return setText(key, name, type, text + QChar(u'\0'));
}

long queryString(Hkey key, const QString& name, std::uint32_t* type, QString* text, StoredBytes bytes)
{
    const long error = queryText(key, name, type, text, bytes);
    if (error == ERROR_SUCCESS && text)
        *text = withoutFinalNuls(std::move(*text));
    return error;
}

QString withoutFinalNuls(QString text)
{
    while (text.endsWith(QChar(u'\0')))
        text.chop(1);
    return text;
}

}  // namespace registry
