#include "batch/cEncription.h"

#include "platform/error/RuntimeError.h"
#include "platform/text/VbString.h"

#include <chrono>

namespace {

constexpr int kRange = 95;        // printable low bytes 32 to 126
constexpr int kFirstPrintable = 32;
constexpr int kLastPrintable = 126;
constexpr int kRotatingSlots = 5;
constexpr int kGlobalSlot = kRotatingSlots;   // the slot after the rotating ones
constexpr int kSaltCount = kRotatingSlots + 1;
constexpr qsizetype kCodeLength = 3;

const QString kMarker = QStringLiteral("&quor&");
const QString kEnvelopeEnd = QStringLiteral("</QUORIMPORT>");

int mod95(int value)
{
    return ((value % kRange) + kRange) % kRange;
}

bool isPrintable(int lowByte)
{
    return lowByte >= kFirstPrintable && lowByte <= kLastPrintable;
}

// A 32-bit linear congruential generator. A key seeds it from a fixed start state, so the same
// key always gives the same salts; each draw is a salt in 1 to 93.
class SaltGenerator {
public:
    explicit SaltGenerator(std::int16_t key)
        : state_(key != 0 ? kStartState ^ static_cast<std::uint16_t>(key) : clockSeed())
    {
    }

    int next()
    {
        state_ = 1664525u * state_ + 1013904223u;
        return static_cast<int>((std::uint64_t{state_} * 93) >> 32) + 1;
    }

private:
    static constexpr std::uint32_t kStartState = 0x2545F491u;

    static std::uint32_t clockSeed()
    {
        const auto ticks = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
        return static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
    }

    std::uint32_t state_;
};

// The running salts of one call: five rotating slots and the global slot, moved on by every
// scrambled byte, so that writer and reader walk through the same states.
class SaltState {
public:
    explicit SaltState(const std::array<int, kSaltCount>& salts) : slots_(salts) {}

    int offset() const { return slots_[index_] + slots_[kGlobalSlot]; }

    void advance(int scrambledByte)
    {
        // With the global slot current, both updates land on it, one after the other.
        slots_[index_] = (scrambledByte + slots_[index_]) % kRange;
        slots_[kGlobalSlot] = (scrambledByte + slots_[kGlobalSlot]) % kRange;
        index_ = scrambledByte % kRotatingSlots;
    }

private:
    std::array<int, kSaltCount> slots_;
    int index_ = kGlobalSlot;
};

QString normalisedCode(const QString& code)
{
    if (code.size() < kCodeLength)
        return code + QString(kCodeLength - code.size(), u'X');
    return code.left(kCodeLength);
}

QString envelopeStart(const QString& code)
{
    return QStringLiteral("<QUORIMPORT DU=\"") + code + QStringLiteral("\">");
}

bool hasMarkerAfterCode(const QString& plain)
{
    return QStringView(plain).mid(kCodeLength).startsWith(kMarker);
}

// The plain text without the client prefix: "" when it carries another client's code.
QString withoutPrefix(const QString& plain, const QString& sClientCode)
{
    const qsizetype prefixLength = kCodeLength + kMarker.size();
    if (sClientCode.isEmpty())
        return hasMarkerAfterCode(plain) ? plain.mid(prefixLength) : plain;
    if (text::equalsNoCase(plain.left(kCodeLength), normalisedCode(sClientCode)))
        return plain.mid(prefixLength);
    return hasMarkerAfterCode(plain) ? QString() : plain;
}

}  // namespace

constexpr cEncription::Table cEncription::BuildEncodeTable()
{
    // 43 is prime to 95, so p -> 43p + 29 (mod 95) is a permutation.
    Table table{};
    for (int p = 0; p < kRange; ++p)
        table[p] = static_cast<std::uint8_t>((43 * p + 29) % kRange);
    return table;
}

constexpr cEncription::Table cEncription::BuildDecodeTable()
{
    const Table forward = BuildEncodeTable();
    Table inverse{};
    for (int p = 0; p < kRange; ++p)
        inverse[forward[p]] = static_cast<std::uint8_t>(p);
    return inverse;
}

QString cEncription::Encript(const QString& strIn, std::int16_t iKey, const QString& sClientCode, bool bMultiDU)
{
    if (strIn.isEmpty())
        return {};
    static constexpr Table forward = BuildEncodeTable();
    const QString code = sClientCode.isEmpty() ? QString() : normalisedCode(sClientCode);
    const QString plain = code.isEmpty() ? strIn : code + kMarker + strIn;

    SaltGenerator generator(iKey);
    std::array<int, kSaltCount> salts{};
    for (int& salt : salts)
        salt = generator.next();

    QString scrambled;
    scrambled.reserve(plain.size() + kSaltCount);
    SaltState state(salts);
    for (const QChar ch : plain) {
        const int low = ch.unicode() & 0xFF;
        if (!isPrintable(low)) {
            scrambled += ch;
            continue;
        }
        const int out = forward[mod95(low - kFirstPrintable + state.offset())] + kFirstPrintable;
        state.advance(out);
        scrambled += QChar(static_cast<char16_t>((ch.unicode() & 0xFF00) | out));
    }
    for (int i = kSaltCount - 1; i >= 0; --i)
        scrambled += QChar(static_cast<char16_t>(salts[i] + kFirstPrintable));

    if (code.isEmpty() || !bMultiDU)
        return scrambled;
    return envelopeStart(code) + scrambled + kEnvelopeEnd;
}

QString cEncription::Decript(const QString& strIn, const QString& sClientCode)
{
    if (strIn.isEmpty())
        return {};
    const QString scrambled = sClientCode.isEmpty() ? strIn : StripEnvelope(strIn, sClientCode);
    if (scrambled.isEmpty())
        return {};
    static constexpr Table inverse = BuildDecodeTable();

    // The trailer's salts, s0 last; units outside the printable range (a line end after the
    // text) are passed over. A body needs at least one unit in front of the trailer.
    if (scrambled.size() <= kSaltCount)
        rt::raise(rt::err::SubscriptOutOfRange);
    std::array<int, kSaltCount> salts{};
    int found = 0;
    for (qsizetype i = scrambled.size() - 1; i >= 0 && found < kSaltCount; --i) {
        const int low = scrambled[i].unicode() & 0xFF;
        if (isPrintable(low))
            salts[found++] = low - kFirstPrintable;
    }
    if (found < kSaltCount)
        rt::raise(rt::err::SubscriptOutOfRange);

    const qsizetype bodyLength = scrambled.size() - kSaltCount;
    QString plain;
    plain.reserve(bodyLength);
    SaltState state(salts);
    for (qsizetype k = 0; k < bodyLength; ++k) {
        const QChar ch = scrambled[k];
        const int in = ch.unicode() & 0xFF;
        if (!isPrintable(in)) {
            plain += ch;
            continue;
        }
        const int low = mod95(inverse[in - kFirstPrintable] - state.offset()) + kFirstPrintable;
        state.advance(in);
        plain += QChar(static_cast<char16_t>((ch.unicode() & 0xFF00) | low));
    }
    return withoutPrefix(plain, sClientCode);
}

QString cEncription::StripEnvelope(const QString& text, const QString& code)
{
    if (!HasEnvelope(text))
        return text;
    const QString startTag = envelopeStart(code);
    const qsizetype start = text.indexOf(startTag);
    if (start < 0)
        return {};
    const qsizetype content = start + startTag.size();
    const qsizetype end = text.indexOf(kEnvelopeEnd, content);
    if (end <= content)
        return {};
    return text.mid(content, end - content);
}

bool cEncription::HasEnvelope(const QString& text)
{
    return text.contains(kEnvelopeEnd) && text.contains(QStringLiteral("<QUORIMPORT"));
}
