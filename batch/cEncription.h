#pragma once
// The keyed text scrambler of type-1 input files. A scrambled text keeps the printable range
// (low bytes 32 to 126) and carries its six salts in a trailer, so the reader needs no key; it may
// carry a client code in front of the text and be wrapped in a QUORIMPORT envelope naming it.
//
// Every writer and reader of these texts must share the tables and the salt generator below:
// a text scrambled elsewhere with other tables does not read back.

#include <QString>
#include <array>
#include <cstdint>

class cEncription {
public:
    // The scrambled form of strIn; "" for an empty strIn. A nonzero iKey gives the same salts every
    // time, 0 takes them from the clock. With a client code the text is prefixed by the code (made
    // three characters long) and "&quor&", and bMultiDU wraps the result in the envelope.
    QString Encript(const QString& strIn, std::int16_t iKey, const QString& sClientCode, bool bMultiDU);
    // The plain form of a scrambled text, unwrapped first when sClientCode is given; "" for a text
    // of another client or an envelope that does not name sClientCode. Raises run-time error 9
    // when the text cannot hold its six salts and a body.
    QString Decript(const QString& strIn, const QString& sClientCode);

private:
    using Table = std::array<std::uint8_t, 95>;

    static constexpr Table BuildEncodeTable();
    static constexpr Table BuildDecodeTable();
    static QString StripEnvelope(const QString& text, const QString& code);
    static bool HasEnvelope(const QString& text);
};
