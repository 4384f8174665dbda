/*
 * Turns the DOCUMENT argument into text. "-" reads standard input, "@PATH" reads a file, and
 * anything else is taken as the document itself. Bytes that were read go through decodeXmlBytes:
 * declaredEncoding picks the encoding from the XML declaration or the byte order mark, UTF-8 is
 * the fallback, and decoding is strict. Every failure throws DocumentError through fail, with a
 * message naming what failed.
 */
#include "update_service/DocumentArgument.h"

#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace sysrefresh {

namespace {

// Marked noreturn so that callers need no value after calling it.
[[noreturn]] void fail(const QString& reason) { throw DocumentError(reason.toStdString()); }

QByteArray readAll(QFile& file, const QString& name)
{
    const QByteArray bytes = file.readAll();
    // readAll can return partial bytes on a read error, so the device's error state is checked as
    // well.
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("cannot read %1: %2").arg(name, file.errorString()));
    return bytes;
}

// The encoding the bytes declare for themselves (byte order mark or declaration); empty for none.
// A declaration the reader cannot take (an encoding it does not know) makes the bytes unreadable.
QString declaredEncoding(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    const QXmlStreamReader::TokenType first = reader.readNext();
    // documentEncoding is non-empty only when the declaration names an encoding.
    if (first == QXmlStreamReader::StartDocument && !reader.documentEncoding().isEmpty())
        return reader.documentEncoding().toString();
    // Only a not-well-formed first token, such as a declaration naming an encoding the reader
    // rejects, fails here. Other errors fall through to the byte order mark check.
    if (first == QXmlStreamReader::Invalid && reader.error() == QXmlStreamReader::NotWellFormedError)
        fail(reader.errorString());
    const auto byBom = QStringConverter::encodingForData(bytes);
    return byBom ? QString::fromLatin1(QStringConverter::nameForEncoding(*byBom)) : QString();
}

}  // namespace

QString decodeXmlBytes(const QByteArray& bytes)
{
    QString encoding = declaredEncoding(bytes);
    if (encoding.isEmpty())
        encoding = QStringLiteral("UTF-8");
    // An unknown encoding name gives an invalid decoder, which the check below reports.
    QStringDecoder decoder(encoding.toLatin1().constData());
    QString text = decoder.decode(bytes);
    // hasError catches byte sequences that are invalid in the chosen encoding.
    if (!decoder.isValid() || decoder.hasError())
        fail(QStringLiteral("the document is not valid %1").arg(encoding));
    return text;
}

QString readDocumentArgument(const QString& argument)
{
    if (argument == QLatin1String("-")) {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read standard input"));
        return decodeXmlBytes(readAll(input, QStringLiteral("standard input")));
    }
    if (argument.startsWith(QLatin1Char('@'))) {
        // A bare "@" leaves an empty path, which fails to open and is reported.
        const QString path = argument.mid(1);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return decodeXmlBytes(readAll(file, path));
    }
    // Any other argument, including an empty one, is returned as the document text unchanged.
    return argument;
}

}  // namespace sysrefresh
