#pragma once
// One field of a posted form (pairs "key=value" joined by "&", escaped as in a URL), looked for
// in the form's bytes without reading the rest of the form. The bytes may be read as they
// arrive, a piece at a time, so that no single step reads a large form whole; only the pairs
// that may be of the field (beginning with its first letter, in either case, or with an escape,
// and with a key of fitting length) are decoded.

#include "platform/error/RuntimeError.h"
#include "web_server/CRequestDictionary.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace web {

class FormFieldScan {
public:
    // `key` is ASCII; it is found without regard to case, as the form's dictionary finds it.
    explicit FormFieldScan(QString key);

    const QString& key() const { return key_; }
    // Reads the bytes of `body` after those read before; the earlier ones are the same. Raises
    // nothing: a failure is kept for text.
    void read(QByteArrayView body);
    // Reads the rest of the whole body `body`: the values of the field joined by ", ", as the
    // form holds them. A pair of the field whose escapes are no numbers raises error 13.
    QString text(QByteArrayView body);

private:
    void take(QByteArrayView pair);

    QString key_;
    QString folded_;  // the key in lower case
    char lower_;
    char upper_;
    qsizetype read_ = 0;
    qsizetype pending_ = -1;  // the start of a pair that may be of the field, whose end has not come
    qsizetype values_ = 0;    // pairs of the field found
    bool complete_ = false;
    std::optional<rt::RuntimeError> failure_;  // of the first pair that could not be decoded
    CRequestDictionary found_;
};

}  // namespace web
