#include "platform/registry/TextValues.h"

#include "platform/text/Ansi.h"

#include <QFile>

namespace registry {

namespace {

QByteArray withoutFinalNuls(QByteArray data)
{
    while (data.endsWith('\0'))
        data.chop(1);
    return data;
}

}  // namespace

QByteArray ansiText(const QString& text) { return text::toAnsi(text) + '\0'; }

QByteArray pathText(const QString& hostPath) { return QFile::encodeName(hostPath) + '\0'; }

QString fromAnsiText(QByteArray data) { return text::fromAnsi(withoutFinalNuls(std::move(data))); }

QString fromPathText(QByteArray data) { return QFile::decodeName(withoutFinalNuls(std::move(data))); }

}  // namespace registry
