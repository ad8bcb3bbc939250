/*
 * Wraps an Ed25519 key generated by OpenSSL for the life of the object. publicKeyBase64() and
 * sign() both return Base64, each trimmed to the length OpenSSL reports.
 */
#include "QJTestSigningKey.h"

#include <openssl/evp.h>

QJTestSigningKey::QJTestSigningKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}

QJTestSigningKey::~QJTestSigningKey()
{
    EVP_PKEY_free(m_key);
}

QString QJTestSigningKey::publicKeyBase64() const
{
    QByteArray raw(32, '\0');
    size_t size = size_t(raw.size());
    EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char *>(raw.data()), &size);
    return QString::fromLatin1(raw.left(qsizetype(size)).toBase64());
}

QString QJTestSigningKey::sign(const QByteArray &bytes) const
{
    QByteArray signature(64, '\0');
    size_t size = size_t(signature.size());
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    // No digest is named because Ed25519 signs the whole message in one pass, so a single
    // EVP_DigestSign call is used rather than update and final steps.
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
    EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &size,
                   reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()));
    EVP_MD_CTX_free(context);
    return QString::fromLatin1(signature.left(qsizetype(size)).toBase64());
}
