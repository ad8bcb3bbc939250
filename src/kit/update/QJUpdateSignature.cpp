#include "kit/update/QJUpdateSignature.h"

#include <QByteArray>

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr int keySize = 32;
constexpr int signatureSize = 64;

std::optional<QByteArray> decode(const QString &text, int size)
{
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
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const uchar *>(key->constData()),
                                    key->size()),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!pkey || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
        *error = QStringLiteral("the signing key could not be used");
        return false;
    }
    // Ed25519 is one-shot: the whole package in one call.
    const int verdict = EVP_DigestVerify(context.get(), reinterpret_cast<const uchar *>(signature->constData()),
                                         signature->size(), data, size_t(size));
    if (verdict != 1) {
        *error = QStringLiteral("the package's signature does not match");
        return false;
    }
    return true;
}
