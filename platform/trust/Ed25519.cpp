/*
 * Wraps OpenSSL for Ed25519. It generates a private key as PEM, derives the key's raw public key,
 * signs and verifies, and turns raw keys and signatures into base64 lines and back. Every OpenSSL
 * object is held in a unique_ptr with Free as its deleter, so early returns release them. Any
 * failure, including a key of another type or an output of unexpected length, gives an empty
 * QByteArray or false rather than raising.
 */
#include "platform/trust/Ed25519.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <memory>

namespace trust {

namespace {

// One deleter type serves all three OpenSSL handles; overloading picks the matching free function.
struct Free {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Context = std::unique_ptr<EVP_MD_CTX, Free>;
using Bio = std::unique_ptr<BIO, Free>;

const unsigned char* bytesOf(QByteArrayView data) { return reinterpret_cast<const unsigned char*>(data.data()); }

Key privateKeyFrom(QByteArrayView pem)
{
    // The memory BIO reads the PEM in place, so pem must outlive bio, as it does within this call.
    Bio bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
    if (!bio)
        return {};
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    // A valid PEM holding a key of another type is rejected here, so sign and publicKeyOf only
    // ever use Ed25519 keys.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return {};
    return key;
}

}  // namespace

QByteArray newPrivateKeyPem()
{
    const Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    const Bio bio(BIO_new(BIO_s_mem()));
    // The key is written unencrypted, with no cipher and no passphrase.
    if (!key || !bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char* data = nullptr;
    // data points into the BIO's own buffer. The QByteArray copies it before bio is freed on
    // return.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, length);
}

QByteArray publicKeyOf(QByteArrayView privateKeyPem)
{
    const Key key = privateKeyFrom(privateKeyPem);
    QByteArray raw(PublicKeyBytes, Qt::Uninitialized);
    size_t length = size_t(raw.size());
    // length goes in as the buffer size and comes back as the number of bytes written. Any length
    // other than PublicKeyBytes counts as failure.
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length) != 1
        || length != size_t(PublicKeyBytes))
        return {};
    return raw;
}

QByteArray sign(QByteArrayView privateKeyPem, QByteArrayView data)
{
    const Key key = privateKeyFrom(privateKeyPem);
    const Context context(EVP_MD_CTX_new());
    QByteArray signature(SignatureBytes, Qt::Uninitialized);
    size_t length = size_t(signature.size());
    // Ed25519 takes no separate digest, so the digest argument is null and the whole message goes
    // through one EVP_DigestSign call.
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, bytesOf(data),
               size_t(data.size())) != 1
        || length != size_t(SignatureBytes))
        return {};
    return signature;
}

bool verify(QByteArrayView publicKey, QByteArrayView data, QByteArrayView signature)
{
    // Wrong sizes are refused before OpenSSL sees them, so a truncated signature simply gives
    // false.
    if (publicKey.size() != PublicKeyBytes || signature.size() != SignatureBytes)
        return false;
    const Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytesOf(publicKey), size_t(publicKey.size())));
    const Context context(EVP_MD_CTX_new());
    return key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestVerify(context.get(), bytesOf(signature), size_t(signature.size()), bytesOf(data),
               size_t(data.size())) == 1;
}

QByteArray toLine(QByteArrayView raw)
{
    // Base64 with no line breaks, so each value fits on one line.
    return raw.toByteArray().toBase64();
}

QByteArray fromLine(QByteArrayView line, int bytes)
{
    QByteArray text = line.toByteArray();
    // Trailing NUL bytes are dropped first, then whitespace is trimmed before decoding.
    while (text.endsWith('\0'))
        text.chop(1);
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // Strict decoding plus the exact length check means a line that decodes to another size gives
    // an empty result. A public key passed where a signature is expected is one such case.
    if (!decoded || decoded.decoded.size() != bytes)
        return {};
    return decoded.decoded;
}

}  // namespace trust
