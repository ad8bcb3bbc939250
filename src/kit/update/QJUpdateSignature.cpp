/*
 * Checks Ed25519 signatures using libcrypto, which is loaded on first use. The key and signature
 * texts are decoded from base64 and length-checked by decode; the raw key then becomes an
 * EVP_PKEY, and one EVP_DigestVerify call covers the whole data. Both texts are decoded before the
 * library is loaded, so a bad key or signature is reported without opening libcrypto. Each failure
 * returns false with its own message in *error.
 */
#include "kit/update/QJUpdateSignature.h"

#include "foundation/QJDeferredLibrary.h"

#include <QByteArray>

#include <openssl/evp.h>

#include <memory>
#include <optional>

namespace {

// libcrypto is opened on the first check (see QJDeferredLibrary): the
// functions used here, each resolved into a pointer of its header's type.
#define QJ_LIBCRYPTO_FUNCTIONS(F) \
    F(EVP_DigestVerify) \
    F(EVP_DigestVerifyInit) \
    F(EVP_MD_CTX_free) \
    F(EVP_MD_CTX_new) \
    F(EVP_PKEY_free) \
    F(EVP_PKEY_new_raw_public_key)

// Table of libcrypto entry points filled by QJDeferredLibrary; resolveIn stops at the first
// function that fails to resolve.
struct LibCrypto
{
    static constexpr const char *fileName = QJ_LIBCRYPTO_SONAME;
#define QJ_FIELD(name) decltype(&::name) name = nullptr;
    QJ_LIBCRYPTO_FUNCTIONS(QJ_FIELD)
#undef QJ_FIELD

    bool resolveIn(QJDeferredLibrary &library)
    {
#define QJ_RESOLVE(name) library.resolve(name, #name) &&
        return QJ_LIBCRYPTO_FUNCTIONS(QJ_RESOLVE) true;
#undef QJ_RESOLVE
    }
};

// Byte lengths of a raw Ed25519 public key and of a signature.
constexpr int keySize = 32;
constexpr int signatureSize = 64;

std::optional<QByteArray> decode(const QString &text, int size)
{
    // Surrounding whitespace is trimmed, and any non-base64 character fails the decode. A 32-byte
    // key is 44 characters ending in one '=', and a 64-byte signature is 88 characters ending in
    // '=='.
    const auto result = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.size() != size)
        return std::nullopt;
    return result.decoded;
}

} // namespace

bool QJUpdateSignature::isValidKey(const QString &publicKeyBase64)
{
    return decode(publicKeyBase64, keySize).has_value();
}

bool QJUpdateSignature::verify(const uchar *data, qint64 size, const QString &signatureBase64,
                               const QString &publicKeyBase64, QString *error)
{
    const auto key = decode(publicKeyBase64, keySize);
    if (!key) {
        *error = QStringLiteral("the bundle declares no valid signing key");
        return false;
    }
    const auto signature = decode(signatureBase64, signatureSize);
    if (!signature) {
        *error = QStringLiteral("the package has no valid signature");
        return false;
    }
    const auto *api = QJDeferredLibrary::functions<LibCrypto>(error);
    if (!api)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&::EVP_PKEY_free)> pkey(
        api->EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const uchar *>(key->constData()),
                                    key->size()),
        api->EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&::EVP_MD_CTX_free)> context(api->EVP_MD_CTX_new(), api->EVP_MD_CTX_free);
    // Ed25519 takes no digest, so every digest argument to the init call is null.
    if (!pkey || !context || api->EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
        *error = QStringLiteral("the signing key could not be used");
        return false;
    }
    // Ed25519 is one-shot: the whole package in one call.
    const int verdict = api->EVP_DigestVerify(context.get(), reinterpret_cast<const uchar *>(signature->constData()),
                                         signature->size(), data, size_t(size));
    // Only 1 means valid; 0 and negative error codes are both reported as a mismatch.
    if (verdict != 1) {
        *error = QStringLiteral("the package's signature does not match");
        return false;
    }
    return true;
}
