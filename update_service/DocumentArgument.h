#pragma once
// The DOCUMENT argument of SysRefresh's command line: the version-check document's text as it
// stands, "@FILE" for a file or "-" for standard input. Bytes are decoded as XML says: by their
// byte order mark, else by the encoding the XML declaration names, else as UTF-8.

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace sysrefresh {

class DocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises DocumentError with the reason when the document cannot be read or decoded.
QString readDocumentArgument(const QString& argument);
QString decodeXmlBytes(const QByteArray& bytes);

}  // namespace sysrefresh
